#include "SortieLignes.h"

#include <cerrno>
#include <cstring>

#include "RaisonSysteme.h"

namespace rzq {

void TSortieLignes::operator()(const std::string& ligne) {
  if (Echec) return;
  errno = 0;
  const bool ecrite = std::fwrite(ligne.data(), 1, ligne.size(), Flux) == ligne.size() &&
                      std::fputc('\n', Flux) != EOF && std::fflush(Flux) == 0;
  if (!ecrite) Signaler(errno);
}

void TSortieLignes::Vider() {
  if (Echec) return;
  errno = 0;
  if (std::fflush(Flux) != 0 || std::ferror(Flux)) Signaler(errno);
}

void TSortieLignes::Signaler(int erreur) {
  Echec = true;
  throw ESortieImpossible(std::string("Écriture impossible sur ") + Nom + " : " +
                          RaisonSysteme(erreur != 0 ? erreur : EIO));
}

}  // namespace rzq
