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
#include "RZQVitesse.h"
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

// A need, rounded up to the unit shown.
std::string TailleArrondie(uint64_t octets) {
  if (octets < (1u << 10)) return TailleLimite(octets);
  if (octets < (1u << 20)) return std::to_string((octets + (1u << 10) - 1) >> 10) + " Kio";
  return std::to_string((octets + (1u << 20) - 1) >> 20) + " Mio";
}

// The most secret memory that any command locks at once: rzq speed, whose
// row holds the cipher bytes of a whole round, beyond the key material of
// its encoder and decoder (generator, grids, tables, lots: under 1 MiB). The
// other commands and the windows lock far less (a few MiB for filetest),
// and their growing streams take at most half the limit, which leaves the
// rest to what they always lock. A test measures each command against it.
uint64_t BesoinVerrouille() {
  constexpr uint64_t kCle = uint64_t{1} << 20;
  return OctetsVerrouillesVitesse() + kCle;
}

// One line: whether secret memory is locked (wholly when the limit covers
// the commands' need) and excluded from core dumps, and why not when it is
// not.
std::string LigneMemoireSecrete() {
  const TEtatMemoireSecrete etat = SonderMemoireSecrete();
  const uint64_t besoin = BesoinVerrouille();
  const std::string chiffres = "besoin : " + TailleArrondie(besoin) + ", " +
                               (etat.HorsLimite ? std::string("CAP_IPC_LOCK : sans limite")
                                                : "RLIMIT_MEMLOCK : " + TailleLimite(etat.Limite));
  const bool couverte = etat.Verrouillee && (etat.HorsLimite || etat.Limite >= besoin);
  std::string verrou;
  if (couverte) {
    verrou = "verrouillée contre le swap (" + chiffres + ")";
  } else if (etat.Verrouillee) {
    verrou = "verrouillée en partie, le reste peut aller dans le swap (" + chiffres +
             ", il manque " + TailleArrondie(besoin - etat.Limite) + ")";
  } else {
    const bool limiteAtteinte = etat.ErreurVerrou == ENOMEM || etat.ErreurVerrou == EAGAIN;
    verrou = "non verrouillée, elle peut aller dans le swap (" +
             (etat.Limite == 0 && !etat.HorsLimite ? chiffres
              : limiteAtteinte                     ? "limite atteinte, " + chiffres
                               : RaisonSysteme(etat.ErreurVerrou) + ", " + chiffres) +
             ")";
  }
  const std::string vidages = etat.ExclueDesVidages ? "exclue des vidages mémoire"
                                                    : "non exclue des vidages mémoire (" +
                                                          RaisonSysteme(etat.ErreurExclusion) + ")";
  const bool tout = couverte && etat.ExclueDesVidages;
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
  const std::string formes = NomsFormesNoyau(true);
  try {
    std::printf("Formes du noyau de flux : %s (en usage : %s)\n", formes.c_str(),
                FormeNoyauEnUsage().Nom);
  } catch (const Exception& e) {
    // The value comes from outside: shown escaped.
    std::printf("Formes du noyau de flux : %s (aucune en usage : %s)\n", formes.c_str(),
                TexteAffichable(e.what()).c_str());
  }
  std::printf("%s\n", LigneMemoireSecrete().c_str());
  return 0;
}

}  // namespace rzq::cli
