// rzq: the command line. Runs the command named first (selftest, filetest,
// speed, stats, flux, version or help) and returns its exit status; each command
// parses its own options and prints, the work itself being the programs' runs
// and the measures'.
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "Application.h"
#include "Arguments.h"
#include "Commandes.h"
#include "FormeRefusee.h"
#include "Lanceur.h"
#include "RZQProcessusProtege.h"
#include "RZQTools.h"
#include "SortieLignes.h"

namespace {

constexpr const char* kUsage =
    "Utilisation : rzq [-q] <commande> [options]\n"
    "\n"
    "  -q, --quiet  n'affiche pas l'avancement ; avant la commande comme après elle\n"
    "\n"
    "Commandes :\n"
    "  selftest   lance des séries d'autotests (rzq selftest --help)\n"
    "  filetest   chiffre puis déchiffre un fichier et compare (rzq filetest --help)\n"
    "  speed      mesure la vitesse de chaque méthode (rzq speed --help)\n"
    "  stats      mesure ce que le flux chiffré laisse voir (rzq stats --help)\n"
    "  flux       écrit le flux chiffré brut sur la sortie standard (rzq flux --help)\n"
    "  evaluate   juge le chiffrement sur de nombreuses clés (rzq evaluate --help)\n"
    "  version    affiche la version (aussi : rzq --version)\n"
    "  help       affiche cette aide, ou celle d'une commande (rzq help selftest)\n";

struct TCommande {
  const char* Nom;
  int (*Fonction)(const QStringList& arguments);
};

constexpr TCommande kCommandes[] = {
    {"selftest", rzq::cli::SelfTest}, {"filetest", rzq::cli::FileTest},
    {"speed", rzq::cli::Speed},       {"stats", rzq::cli::Stats},
    {"flux", rzq::cli::Flux},         {"version", rzq::cli::Version},
    {"evaluate", rzq::cli::Evaluate},
};

// The command's own arguments ask for its help (-h or --help before any "--").
bool DemandeAide(const QStringList& arguments) {
  for (qsizetype i = 2; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) return true;
  }
  return false;
}

// -q or --quiet written before the command is the command's own: it moves
// after the command's name (once); before the help (rzq --help, rzq help),
// which draws nothing, it goes.
QStringList PlacerSilence(QStringList arguments) {
  const auto silence = [](const QString& a) { return a == "-q" || a == "--quiet"; };
  if (arguments.size() < 3 || !silence(arguments.at(1))) return arguments;
  const QString option = arguments.takeAt(1);
  if (arguments.at(1) == "--help" || arguments.at(1) == "-h" || arguments.at(1) == "help") {
    return arguments;
  }
  const qsizetype fin = arguments.indexOf(QStringLiteral("--"));
  const QStringList propres = arguments.mid(2, fin < 0 ? -1 : fin - 2);
  if (std::none_of(propres.begin(), propres.end(), silence)) arguments.insert(2, option);
  return arguments;
}

// Edit distance where swapping two neighbouring letters counts as one change.
qsizetype Distance(const QString& a, const QString& b) {
  std::vector<std::vector<qsizetype>> d(a.size() + 1, std::vector<qsizetype>(b.size() + 1));
  for (qsizetype i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (qsizetype j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (qsizetype i = 1; i <= a.size(); ++i) {
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const qsizetype change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The command that a mistyped name was closest to (two changes at most).
const char* Suggestion(const QString& commande) {
  if (commande.size() > 12) return nullptr;  // longer than any command and two changes
  const char* proche = nullptr;
  qsizetype meilleure = 3;
  for (const TCommande& c : kCommandes) {
    const qsizetype d = Distance(commande, QLatin1String(c.Nom));
    if (d < meilleure) {
      meilleure = d;
      proche = c.Nom;
    }
  }
  return proche;
}

// Runs the sub-command that the arguments name; returns the exit status.
// formeRefusee: why RZQ_FORM was refused, empty when it was not; only the
// help and the version still run then.
int Lancer(const QStringList& arguments, const std::string& formeRefusee) {
  QString commande = arguments.value(1);
  if (commande == "--version") commande = QStringLiteral("version");
  for (const TCommande& c : kCommandes) {
    if (commande == QLatin1String(c.Nom)) {
      if (!formeRefusee.empty() && commande != "version" && !DemandeAide(arguments)) {
        std::fprintf(stderr, "rzq : %s\n", formeRefusee.c_str());
        return 2;
      }
      return rzq::cli::Executer(c.Nom, [&] { return c.Fonction(arguments); });
    }
  }
  if (commande == "help" && arguments.size() == 3) {
    // rzq help COMMANDE: the command's own help, as rzq COMMANDE --help.
    for (const TCommande& c : kCommandes) {
      if (arguments.at(2) == QLatin1String(c.Nom)) {
        return Lancer({arguments.at(0), arguments.at(2), QStringLiteral("--help")}, formeRefusee);
      }
    }
    const QString& sujet = arguments.at(2);
    if (sujet != "help" && sujet != "--help" && sujet != "-h") {
      std::fprintf(stderr, "rzq : commande inconnue « %s »\n(rzq help pour l'aide)\n",
                   rzq::cli::ArgumentAffichable(sujet).c_str());
      return 2;
    }
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (commande == "--help" || commande == "-h" || commande == "help") {
    // Nothing after --help; one command's name after help.
    const qsizetype attendus = commande == "help" ? 3 : 2;
    if (arguments.size() > attendus) {
      std::fprintf(stderr, "rzq : argument inattendu « %s »\n(rzq --help pour l'aide)\n",
                   rzq::cli::ArgumentAffichable(arguments.at(attendus)).c_str());
      return 2;
    }
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (commande.isEmpty()) {
    std::fputs(kUsage, stderr);
  } else if (const char* proche = Suggestion(commande)) {
    std::fprintf(stderr, "rzq : commande inconnue « %s » ; vouliez-vous dire « %s » ?\n\n%s",
                 rzq::cli::ArgumentAffichable(commande).c_str(), proche, kUsage);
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
  const QStringList arguments = PlacerSilence(rzq::cli::ArgumentsDeLaLigne(argc, argv));
  int argcApplication = argc > 0 ? 1 : 0;
  const auto application = rzq::cli::CreerApplication(arguments, argcApplication, argv);
  QCoreApplication::setApplicationName("rzq");
  rzq::GenerateurCommun();  // the process-wide generator exists before any draw
  // A picture written past the file-size limit fails with EFBIG, told as
  // any other write error, rather than ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // The stream kernel's form, picked now so that a refused RZQ_FORM stops
  // every command before it starts (its help and the version excepted).
  const std::string formeRefusee = rzq::FormeNoyauRefusee();

  const int statut = Lancer(arguments, formeRefusee);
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
