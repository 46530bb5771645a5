// rzq version (and rzq --version): the version of the program, the forms of
// the stream kernel that this processor runs, with the one in use, and what
// the system grants secret memory.
#include <QCommandLineParser>
#include <QStringList>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CommandeLongue.h"
#include "Commandes.h"
#include "Options.h"
#include "RZQMemoireSecrete.h"
#include "RZQTools.h"
#include "RZQVersion.h"
#include "RaisonSysteme.h"
#include "TexteOctets.h"
#include "noyau/RZQNoyau.h"

namespace rzq::cli {

namespace {

std::string TailleLimite(uint64_t octets) {
  if (octets == UINT64_MAX) return "sans limite";
  if (octets >= (1u << 20) && octets % (1u << 20) == 0)
    return std::to_string(octets >> 20) + " Mio";
  if (octets >= (1u << 10) && octets % (1u << 10) == 0)
    return std::to_string(octets >> 10) + " Kio";
  return std::to_string(octets) + (octets < 2 ? " octet" : " octets");
}

// One line: whether secret memory is locked and excluded from core dumps, and
// why not when it is not.
std::string LigneMemoireSecrete() {
  const TEtatMemoireSecrete etat = SonderMemoireSecrete();
  const std::string limite = "RLIMIT_MEMLOCK : " + TailleLimite(etat.Limite);
  std::string verrou;
  if (etat.Verrouillee) {
    verrou = "verrouillée contre le swap (" + limite + ")";
  } else {
    const bool limiteAtteinte = etat.ErreurVerrou == ENOMEM || etat.ErreurVerrou == EAGAIN;
    verrou = "non verrouillée, elle peut aller dans le swap (" +
             (etat.Limite == 0 ? limite
              : limiteAtteinte ? "limite atteinte, " + limite
                               : RaisonSysteme(etat.ErreurVerrou) + ", " + limite) +
             ")";
  }
  const std::string vidages = etat.ExclueDesVidages ? "exclue des vidages mémoire"
                                                    : "non exclue des vidages mémoire (" +
                                                          RaisonSysteme(etat.ErreurExclusion) + ")";
  const bool tout = etat.Verrouillee && etat.ExclueDesVidages;
  return "Mémoire secrète : " + verrou + (tout ? " et " : ", ") + vidages;
}

}  // namespace

int Version(const QStringList& arguments) {
  QCommandLineParser analyseur;
  analyseur.setApplicationDescription(
      QStringLiteral("Affiche la version de rzq et, quand la construction la connaît, la "
                     "révision des sources."));
  const TOptionsCommunes communes("");
  // Taken as every command takes it; the version has no progress to hide.
  analyseur.addOptions({communes.Aide, TCommandeLongue::OptionSilence()});
  if (const auto fin =
          Analyser(analyseur, communes, arguments, "version", "rzq version [options]")) {
    return *fin;
  }
  if (const auto erreur = RefuserArguments(analyseur, "version")) return *erreur;
  if (sizeof(RZQ_REVISION) > 1) {
    std::printf("rzq %s (révision %s)\n", RZQ_VERSION, RZQ_REVISION);
  } else {
    std::printf("rzq %s\n", RZQ_VERSION);
  }
  const std::string formes = NomsFormesFlux(true);
  try {
    std::printf("Formes du noyau de flux : %s (en usage : %s)\n", formes.c_str(),
                FormeFluxEnUsage().Nom);
  } catch (const Exception& e) {
    // The value comes from outside: shown escaped.
    std::printf("Formes du noyau de flux : %s (aucune en usage : %s)\n", formes.c_str(),
                TexteAffichable(e.what()).c_str());
  }
  std::printf("%s\n", LigneMemoireSecrete().c_str());
  return 0;
}

}  // namespace rzq::cli
