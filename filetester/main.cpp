// RZQFileTester: encrypts a file into memory, decrypts it and compares.
#include <QApplication>

#include "Fenetre.h"
#include "RZQProcessusProtege.h"
#include "RZQTools.h"
#include "URZQTestFichier.h"

int main(int argc, char** argv) {
  rzq::ProtegerProcessus();  // before any secret exists: see RZQProcessusProtege.h
  rzq::GenerateurCommun();   // the process-wide generator is created and seeded first
  QApplication application(argc, argv);
  rzq::PreparerApplication(application, QStringLiteral("RZQFileTester"),
                           QStringLiteral(":/icones/rzqfiletester.svg"));
  if (!rzq::FormeFluxAcceptee(QStringLiteral("RZQFileTester"))) return 2;
  TForm3 fenetre;
  Form3 = &fenetre;
  fenetre.show();
  return QApplication::exec();
}
