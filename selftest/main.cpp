// RZQTester: the self-test program.
#include "Demarrage.h"
#include "RZQProcessusProtege.h"
#include "URZQTest.h"

int main(int argc, char** argv) {
  rzq::ProtegerProcessus();  // before any secret exists: see RZQProcessusProtege.h
  const rzq::TProgrammeFenetre programme{
      "RZQTester",
      "Ouvre la fenêtre des autotests du chiffrement RZQ : des séries d'un codeur et d'un "
      "décodeur neufs, quatre tests chacune.",
      "rzq selftest", ":/icones/rzqtester.svg"};
  return rzq::ExecuterFenetre(argc, argv, programme, Form2);
}
