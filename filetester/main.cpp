// RZQFileTester: encrypts a file into memory, decrypts it and compares.
#include "Demarrage.h"
#include "RZQProcessusProtege.h"
#include "URZQTestFichier.h"

int main(int argc, char** argv) {
  rzq::ProtegerProcessus();  // before any secret exists: see RZQProcessusProtege.h
  const rzq::TProgrammeFenetre programme{
      "RZQFileTester",
      "Ouvre la fenêtre du test d'un fichier : le chiffrer, déchiffrer le résultat et le "
      "comparer au fichier.",
      "rzq filetest FICHIER", ":/icones/rzqfiletester.svg"};
  return rzq::ExecuterFenetre(argc, argv, programme, Form3);
}
