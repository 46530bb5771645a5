// The real RZQTester window, driven on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>

#include "Journal.h"
#include "RZQTools.h"
#include "RadioGroup.h"
#include "URZQTest.h"

namespace {

using rzq::test::Masquer;
using rzq::test::TLignes;

TLignes Journal(const TForm2& fenetre) {
  return rzq::test::Decouper(fenetre.Memo1->toPlainText().toStdString());
}

void Semer(uint32_t graine) {
  rzq::TIARand& generateur = rzq::GenerateurCommun();
  generateur.Clear();
  generateur.AddInteger(graine);
  generateur.Init();
}

class FenetreTest : public ::testing::Test {
 protected:
  void SetUp() override { Fenetre = std::make_unique<TForm2>(); }
  std::unique_ptr<TForm2> Fenetre;
};

QStringList Textes(const TRadioGroup& groupe) {
  QStringList textes;
  for (int i = 0; i < groupe.Count(); ++i) textes << groupe.Item(i)->text();
  return textes;
}

TEST_F(FenetreTest, InitialState) {
  const TForm2& f = *Fenetre;
  EXPECT_EQ(f.windowTitle(), "VuxRZQTester");
  EXPECT_EQ(f.size(), QSize(545, 450));
  EXPECT_EQ(f.font().pointSize(), 8);
  EXPECT_EQ(f.NbIterations, 1000u);
  EXPECT_EQ(f.Button1->text(), "Tester");
  EXPECT_TRUE(f.Button1->isEnabled());
  EXPECT_TRUE(f.Memo1->toPlainText().isEmpty());
  EXPECT_EQ(f.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(f.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(f.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(f.CheckBox1->text(), "Mode sécurisé");
  EXPECT_TRUE(f.CheckBox1->isChecked());
  EXPECT_EQ(f.RadioGroup1->title(), "Nb. Itérations");
  EXPECT_EQ(Textes(*f.RadioGroup1),
            QStringList({"1,000", "10,000", "50,000", "100,000", "500,000", "1,000,000",
                         "2,000,000", "5,000,000", "10,000,000"}));
  EXPECT_EQ(f.RadioGroup1->ItemIndex(), 0);
  EXPECT_EQ(f.RadioGroup2->title(), "Méthodes");
  EXPECT_EQ(Textes(*f.RadioGroup2), QStringList({"Toutes", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(f.RadioGroup2->ItemIndex(), 0);
  EXPECT_EQ(f.tbNbTEsts->orientation(), Qt::Horizontal);
  EXPECT_EQ(f.tbNbTEsts->minimum(), 1);
  EXPECT_EQ(f.tbNbTEsts->maximum(), 100);
  EXPECT_EQ(f.tbNbTEsts->value(), 1);
  EXPECT_EQ(f.tbNbTEsts->singleStep(), 10);
  EXPECT_EQ(f.tbNbTEsts->pageStep(), 10);
  EXPECT_EQ(f.tbNbTEsts->tickInterval(), 10);
}

// Each control at its place; after a resize, each keeps its distances to the
// edges its anchors name.
TEST_F(FenetreTest, ControlsKeepTheirAnchoredDistances) {
  TForm2& f = *Fenetre;
  struct TCas {
    QWidget* Controle;
    QRect Conception;
    QRect Agrandie;  // client area 100 wider and 50 taller
  };
  const TCas cas[] = {
      {f.Button1, {448, 5, 89, 25}, {548, 5, 89, 25}},
      {f.Memo1, {8, 8, 433, 435}, {8, 8, 533, 485}},
      {f.CheckBox1, {447, 64, 97, 17}, {547, 64, 97, 17}},
      {f.RadioGroup1, {447, 232, 97, 211}, {547, 232, 97, 261}},
      {f.RadioGroup2, {448, 88, 96, 137}, {548, 88, 96, 137}},
      {f.tbNbTEsts, {448, 32, 94, 25}, {448, 32, 94, 25}},
  };
  f.show();
  for (const TCas& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Conception) << c.Controle->metaObject()->className();
  f.resize(645, 500);
  QApplication::processEvents();
  for (const TCas& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Agrandie) << c.Controle->metaObject()->className();
  f.resize(545, 450);
  QApplication::processEvents();
  for (const TCas& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Conception) << c.Controle->metaObject()->className();
}

TEST_F(FenetreTest, TrackBarNamesTheButton) {
  const std::pair<int, QString> cas[] = {{2, "2 Tests"}, {100, "100 Tests"}, {1, "Tester"}};
  for (const auto& [position, legende] : cas) {
    Fenetre->tbNbTEsts->setValue(position);
    EXPECT_EQ(Fenetre->Button1->text(), legende) << position;
  }
  // The keys move it by 10.
  Fenetre->tbNbTEsts->setFocus();
  QTest::keyClick(Fenetre->tbNbTEsts, Qt::Key_Right);
  EXPECT_EQ(Fenetre->Button1->text(), "11 Tests");
}

TEST_F(FenetreTest, EachIterationItemSetsTheCount) {
  const uint32_t attendus[] = {1000,    10000,   50000,   100000,  500000,
                               1000000, 2000000, 5000000, 10000000};
  Fenetre->show();
  for (int i : {3, 8, 0, 1, 2, 4, 5, 6, 7}) {
    QTest::mouseClick(Fenetre->RadioGroup1->Item(i), Qt::LeftButton);
    EXPECT_EQ(Fenetre->NbIterations, attendus[i]) << i;
  }
  // No item chosen: the count stays.
  Fenetre->RadioGroup1->SetItemIndex(-1);
  Fenetre->RadioGroup1Click();
  EXPECT_EQ(Fenetre->NbIterations, attendus[7]);
}

TEST_F(FenetreTest, ClickRunsTheSeriesAndLogsEveryLine) {
  Fenetre->show();
  Fenetre->tbNbTEsts->setValue(2);
  Fenetre->Memo1->setPlainText("reste d'une course précédente");
  QTest::mouseClick(Fenetre->Button1, Qt::LeftButton);
  EXPECT_EQ(Masquer(Journal(*Fenetre)), rzq::test::RunReussi(2, 1000));
  EXPECT_TRUE(Fenetre->Button1->isEnabled());
  EXPECT_EQ(Fenetre->Button1->text(), "2 Tests");
}

// The method chosen and the secure mode reach the encoder and the decoder.
struct TCasOptions {
  int Methode;
  bool Securise;
  std::size_t Longueur;  // the length of every block of that method
};
void PrintTo(const TCasOptions& c, std::ostream* os) {
  *os << "method " << c.Methode << (c.Securise ? ", secure" : "");
}

class FenetreOptionsTest : public FenetreTest, public ::testing::WithParamInterface<TCasOptions> {};

TEST_P(FenetreOptionsTest, OptionsReachTheCore) {
  Fenetre->RadioGroup2->SetItemIndex(GetParam().Methode);
  Fenetre->CheckBox1->setChecked(GetParam().Securise);
  bool vu = false;
  Fenetre->Autotest().DefinirCrochet(
      [&](rzq::TEtapeSerie etape, rzq::TRZQChiffre& chiffre, rzq::TRZQDechiffre& dechiffre) {
        if (etape != rzq::TEtapeSerie::MiseEnPhase) return;
        vu = true;
        EXPECT_EQ(chiffre.ModeSecurise, GetParam().Securise);
        EXPECT_EQ(dechiffre.ModeSecurise, GetParam().Securise);
        // Both sides take the same bytes, so they stay in phase.
        rzq::TBlocChiffre bloc;
        for (int k = 0; k < 50; ++k) {
          chiffre.ChiffrerOctet(static_cast<uint8_t>(k), bloc);
          EXPECT_EQ(bloc.size(), GetParam().Longueur);
          uint8_t longueur = 0;
          EXPECT_EQ(dechiffre.DechiffrerBloc(bloc, longueur), k);
        }
      });
  Fenetre->Button1Click();
  EXPECT_TRUE(vu);
  EXPECT_EQ(Masquer(Journal(*Fenetre)), rzq::test::RunReussi(1, 1000));
}

INSTANTIATE_TEST_SUITE_P(Methodes, FenetreOptionsTest,
                         ::testing::Values(TCasOptions{5, false, 3}, TCasOptions{2, true, 4},
                                           TCasOptions{4, false, 4}),
                         [](const ::testing::TestParamInfo<TCasOptions>& info) {
                           return "Methode" + std::to_string(info.param.Methode) +
                                  (info.param.Securise ? "Securise" : "NonSecurise");
                         });

// An error that leaves a series: the clean-up lines, the button enabled again,
// then the error report with the error's message; the program goes on.
TEST_F(FenetreTest, ErrorIsReportedAfterTheCleanUp) {
  Fenetre->show();
  Fenetre->Autotest().DefinirCrochet(
      [](rzq::TEtapeSerie etape, rzq::TRZQChiffre& chiffre, rzq::TRZQDechiffre&) {
        if (etape == rzq::TEtapeSerie::AvantTest1) chiffre.EcrireCase(chiffre.Position(0), 1);
      });
  QString message;
  bool boutonActif = false;
  TLignes journal;
  QTimer attente;
  QObject::connect(&attente, &QTimer::timeout, [&] {
    auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!boite) return;
    message = boite->text();
    boutonActif = Fenetre->Button1->isEnabled();
    journal = Journal(*Fenetre);
    EXPECT_EQ(boite->icon(), QMessageBox::Critical);
    boite->accept();
  });
  attente.start(20);
  QTest::mouseClick(Fenetre->Button1, Qt::LeftButton);
  attente.stop();

  EXPECT_FALSE(message.isEmpty());
  EXPECT_TRUE(boutonActif);
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(Masquer(TLignes(journal.end() - 4, journal.end())),
            (TLignes{"Test 1: Chiffrage/Dechiffrage de 1000 \"a\"", rzq::test::kTirets,
                     "Terminé en #ms - Libération des objets", rzq::test::Cloture(0, 1)}));
  // The program goes on: the next run passes.
  Fenetre->Autotest().DefinirCrochet({});
  Fenetre->Button1Click();
  EXPECT_EQ(Masquer(Journal(*Fenetre)), rzq::test::RunReussi(1, 1000));
}

// `rzq selftest` writes the window's log for the same seed and options.
TEST_F(FenetreTest, CommandLineWritesTheWindowsLog) {
  Fenetre->tbNbTEsts->setValue(2);
  Fenetre->RadioGroup1->SetItemIndex(1);
  Fenetre->RadioGroup2->SetItemIndex(3);
  Fenetre->CheckBox1->setChecked(false);
  Semer(4242);
  Fenetre->Button1Click();

  QProcess rzq;
  rzq.start(RZQ_EXECUTABLE, {"selftest", "--seed", "4242", "--series", "2", "--iterations", "10000",
                             "--method", "3", "--no-secure"});
  ASSERT_TRUE(rzq.waitForFinished(120000));
  EXPECT_EQ(rzq.exitCode(), 0);
  EXPECT_EQ(Masquer(rzq::test::Decouper(rzq.readAllStandardOutput().toStdString())),
            Masquer(Journal(*Fenetre)));
  EXPECT_EQ(Masquer(Journal(*Fenetre)), rzq::test::RunReussi(2, 10000));
}

}  // namespace

int main(int argc, char** argv) {
  // Listing the tests needs no window system (gtest's flags are read first).
  bool liste = false;
  for (int i = 1; i < argc; ++i) liste = liste || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  ::testing::InitGoogleTest(&argc, argv);
  if (liste) return RUN_ALL_TESTS();
  rzq::GenerateurCommun();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
