// RZQFileTester: encrypts a file into memory, decrypts it and compares.
#include <QApplication>

#include "Demarrage.h"
#include "Fenetre.h"
#include "RZQProcessusProtege.h"
#include "RZQTools.h"
#include "URZQTestFichier.h"

int main(int argc, char** argv) {
  rzq::ProtegerProcessus();  // before any secret exists: see RZQProcessusProtege.h
  const rzq::TProgrammeFenetre programme{
      "RZQFileTester",
      "Ouvre la fenêtre du test d'un fichier : le chiffrer, déchiffrer le résultat et le "
      "comparer au fichier.",
      "rzq filetest FICHIER"};
  if (const auto fin = rzq::LireLigneDeCommande(argc, argv, programme)) return *fin;
  rzq::GenerateurCommun();  // the process-wide generator is created and seeded first
  const auto application = rzq::CreerApplication(argc, argv, programme);
  rzq::PreparerApplication(*application, QStringLiteral("RZQFileTester"),
                           QStringLiteral(":/icones/rzqfiletester.svg"));
  if (!rzq::FormeFluxAcceptee(QStringLiteral("RZQFileTester"))) return 2;
  TForm3 fenetre;
  Form3 = &fenetre;
  fenetre.show();
  return QApplication::exec();
}
