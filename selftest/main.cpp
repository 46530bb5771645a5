// RZQTester: the self-test program.
#include <QApplication>
#include <memory>

#include "Fenetre.h"
#include "RZQProcessusProtege.h"
#include "RZQTools.h"
#include "URZQTest.h"

int main(int argc, char** argv) {
  rzq::ProtegerProcessus();  // before any secret exists: see RZQProcessusProtege.h
  rzq::GenerateurCommun();   // the core's start-up: the generator is seeded first
  QApplication application(argc, argv);
  rzq::PreparerApplication(application, QStringLiteral("RZQTester"),
                           QStringLiteral(":/icones/rzqtester.svg"));
  if (!rzq::FormeFluxAcceptee(QStringLiteral("RZQTester"))) return 2;
  auto fenetre = std::make_unique<TForm2>();
  Form2 = fenetre.get();
  Form2->show();
  const int statut = application.exec();
  Form2 = nullptr;
  return statut;
}
