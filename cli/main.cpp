// rzq: runs the self-test series and the file round trip without a window.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "Application.h"
#include "Arguments.h"
#include "Commandes.h"
#include "Lanceur.h"
#include "RZQProcessusProtege.h"
#include "RZQTools.h"
#include "SortieLignes.h"
#include "noyau/RZQNoyau.h"

namespace {

constexpr const char* kUsage =
    "Usage: rzq <commande> [options]\n"
    "\n"
    "Commandes :\n"
    "  selftest   lance des séries d'autotests (rzq selftest --help)\n"
    "  filetest   chiffre puis déchiffre un fichier et compare (rzq filetest --help)\n"
    "  speed      mesure la vitesse de chaque méthode (rzq speed --help)\n"
    "  stats      mesure ce que le flux chiffré laisse voir (rzq stats --help)\n"
    "  version    affiche la version (aussi : rzq --version)\n";

struct TCommande {
  const char* Nom;
  int (*Fonction)(const QStringList& arguments);
};

constexpr TCommande kCommandes[] = {
    {"selftest", rzq::cli::SelfTest}, {"filetest", rzq::cli::FileTest}, {"speed", rzq::cli::Speed},
    {"stats", rzq::cli::Stats},       {"version", rzq::cli::Version},
};

// Runs the sub-command that the arguments name; returns the exit status.
int Lancer(const QStringList& arguments) {
  QString commande = arguments.value(1);
  if (commande == "--version") commande = QStringLiteral("version");
  for (const TCommande& c : kCommandes) {
    if (commande == QLatin1String(c.Nom)) {
      return rzq::cli::Executer(c.Nom, [&] { return c.Fonction(arguments); });
    }
  }
  if (commande == "--help" || commande == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (commande.isEmpty()) {
    std::fputs(kUsage, stderr);
  } else {
    std::fprintf(stderr, "rzq : commande inconnue « %s »\n\n%s",
                 rzq::cli::ArgumentAffichable(commande).c_str(), kUsage);
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  rzq::ProtegerProcessus();  // before any secret exists: see RZQProcessusProtege.h
  rzq::cli::ReserverDescripteursStandard();
  // The arguments as typed, read before the toolkit sees them: QCoreApplication
  // takes options of its own out of argv, and rzq hands every one on.
  const QStringList arguments = rzq::cli::ArgumentsDeLaLigne(argc, argv);
  int argcApplication = argc > 0 ? 1 : 0;
  const auto application = rzq::cli::CreerApplication(arguments, argcApplication, argv);
  QCoreApplication::setApplicationName("rzq");
  rzq::GenerateurCommun();  // the process-wide generator exists before any draw
  // The stream kernel's form, picked now so that a refused RZQ_FORM stops
  // every command before it starts.
  try {
    rzq::FormeFluxEnUsage();
  } catch (const rzq::Exception& e) {
    std::fprintf(stderr, "rzq : %s\n", e.what());
    return 2;
  }

  const int statut = Lancer(arguments);
  // Text written outside the runs' log sinks (the help) must have reached
  // standard output too; a run that failed to write has said so already.
  try {
    rzq::TSortieLignes(stdout).Vider();
  } catch (const rzq::ESortieImpossible& e) {
    if (statut != 2) {
      std::fprintf(stderr, "rzq : %s\n", e.what());
      return 2;
    }
  }
  return statut;
}
