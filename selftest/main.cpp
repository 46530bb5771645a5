// RZQTester: the self-test program.
#include <QApplication>
#include <memory>

#include "Demarrage.h"
#include "Fenetre.h"
#include "RZQProcessusProtege.h"
#include "RZQTools.h"
#include "URZQTest.h"

int main(int argc, char** argv) {
  rzq::ProtegerProcessus();  // before any secret exists: see RZQProcessusProtege.h
  const rzq::TProgrammeFenetre programme{
      "RZQTester",
      "Ouvre la fenêtre des autotests du chiffrement RZQ : des séries d'un codeur et d'un "
      "décodeur neufs, quatre tests chacune.",
      "rzq selftest"};
  if (const auto fin = rzq::LireLigneDeCommande(argc, argv, programme)) return *fin;
  rzq::GenerateurCommun();  // the core's start-up: the generator is seeded first
  const auto application = rzq::CreerApplication(argc, argv, programme);
  rzq::PreparerApplication(*application, QStringLiteral("RZQTester"),
                           QStringLiteral(":/icones/rzqtester.svg"));
  if (!rzq::FormeFluxAcceptee(QStringLiteral("RZQTester"))) return 2;
  auto fenetre = std::make_unique<TForm2>();
  Form2 = fenetre.get();
  Form2->show();
  const int statut = QApplication::exec();
  Form2 = nullptr;
  return statut;
}
