/*
 * Both ways of writing go through Envoyer, which writes, flushes and hands any failure to
 * Signaler; that sets the flag which silences later calls, then throws.
 */
#include "SortieLignes.h"

#include <cerrno>
#include <cstring>

#include "RaisonSysteme.h"

namespace rzq {

void TSortieLignes::operator()(const std::string& ligne) {
  Envoyer(ligne, true);
}

void TSortieLignes::Ecrire(std::string_view texte) {
  Envoyer(texte, false);
}

void TSortieLignes::Envoyer(std::string_view texte, bool finDeLigne) {
  if (Echec) return;
  // Cleared so that a failure that sets no errno reads as 0, which Signaler reports as EIO.
  errno = 0;
  const bool ecrit = std::fwrite(texte.data(), 1, texte.size(), Flux) == texte.size() &&
                     (!finDeLigne || std::fputc('\n', Flux) != EOF) && std::fflush(Flux) == 0;
  if (!ecrit) Signaler(errno);
}

void TSortieLignes::Vider() {
  if (Echec) return;
  errno = 0;
  // ferror also catches an earlier failed write made around this object, even when this flush
  // succeeds.
  if (std::fflush(Flux) != 0 || std::ferror(Flux)) Signaler(errno);
}

void TSortieLignes::Signaler(int erreur) {
  Echec = true;
  throw ESortieImpossible(std::string("Écriture impossible sur ") + Nom + " : " +
                          RaisonSysteme(erreur != 0 ? erreur : EIO));
}

}  // namespace rzq
