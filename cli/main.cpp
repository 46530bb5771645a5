// rzq: runs the self-test series and the file round trip without a window.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "Commandes.h"
#include "RZQTools.h"

namespace {

constexpr const char* kUsage =
    "Usage: rzq <commande> [options]\n"
    "\n"
    "Commandes :\n"
    "  selftest   lance des séries d'autotests (rzq selftest --help)\n"
    "  filetest   chiffre puis déchiffre un fichier et compare (rzq filetest --help)\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName("rzq");
  rzq::GenerateurCommun();  // the process-wide generator exists before any draw

  const QStringList arguments = QCoreApplication::arguments();
  const QString commande = arguments.value(1);
  if (commande == "selftest") return rzq::cli::SelfTest(arguments);
  if (commande == "filetest") return rzq::cli::FileTest(arguments);
  if (commande == "--help" || commande == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (commande.isEmpty()) {
    std::fputs(kUsage, stderr);
  } else {
    std::fprintf(stderr, "rzq : commande inconnue « %s »\n\n%s", qUtf8Printable(commande), kUsage);
  }
  return 2;
}
