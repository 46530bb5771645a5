// The real RZQTester window, driven on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "AccesTestCore.h"
#include "AccesTestFenetre.h"
#include "Fenetre.h"
#include "Fenetres.h"
#include "Journal.h"
#include "Mesures.h"
#include "Processus.h"
#include "RZQTools.h"
#include "RadioGroup.h"
#include "URZQTest.h"
#include "noyau/RZQNoyau.h"

namespace {

using rzq::test::Masquer;
using rzq::test::TAccesFenetre;
using rzq::test::TAccesGrille;
using rzq::test::TLignes;

// The window's controls, found by name.
QPushButton* Button1(const TForm2& f) {
  return rzq::test::Controle<QPushButton>(f, "Button1");
}
QPlainTextEdit* Memo1(const TForm2& f) {
  return rzq::test::Controle<QPlainTextEdit>(f, "Memo1");
}
QCheckBox* CheckBox1(const TForm2& f) {
  return rzq::test::Controle<QCheckBox>(f, "CheckBox1");
}
TRadioGroup* RadioGroup1(const TForm2& f) {
  return rzq::test::Controle<TRadioGroup>(f, "RadioGroup1");
}
TRadioGroup* RadioGroup2(const TForm2& f) {
  return rzq::test::Controle<TRadioGroup>(f, "RadioGroup2");
}
QSlider* tbNbTEsts(const TForm2& f) {
  return rzq::test::Controle<QSlider>(f, "tbNbTEsts");
}
rzq::TBandeProgression* Bande(const TForm2& f) {
  return rzq::test::Controle<rzq::TBandeProgression>(f, "Bande");
}

TLignes Journal(const TForm2& fenetre) {
  return rzq::test::Decouper(Memo1(fenetre)->toPlainText().toStdString());
}

using rzq::test::AttendreFin;
using rzq::test::kArret;
using rzq::test::Ralentir;
using rzq::test::Taper;
using rzq::test::Touche;

void Semer(uint32_t graine) {
  rzq::GenerateurCommun().Ensemencer(graine);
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
  // The icon from the program's resources, drawn by the SVG plugin.
  EXPECT_FALSE(f.windowIcon().pixmap(QSize(32, 32)).isNull());
  // The designed client area and the progress strip below it.
  EXPECT_EQ(f.size(), QSize(545, 450 + rzq::TBandeProgression::kHauteur));
  EXPECT_EQ(f.minimumSize(), f.size());
  EXPECT_EQ(f.font().family(), rzq::kPolice);
  EXPECT_EQ(f.font().pointSize(), rzq::kTaillePolice);
  EXPECT_EQ(TAccesFenetre::NbIterations(f), 1000u);
  EXPECT_EQ(Button1(f)->text(), "Tester");
  EXPECT_TRUE(Button1(f)->isEnabled());
  EXPECT_TRUE(Memo1(f)->toPlainText().isEmpty());
  EXPECT_EQ(Memo1(f)->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(Memo1(f)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Memo1(f)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(CheckBox1(f)->text(), "Mode sécurisé");
  EXPECT_TRUE(CheckBox1(f)->isChecked());
  EXPECT_EQ(RadioGroup1(f)->title(), "Nb. Itérations");
  EXPECT_EQ(Textes(*RadioGroup1(f)),
            QStringList({"1,000", "10,000", "50,000", "100,000", "500,000", "1,000,000",
                         "2,000,000", "5,000,000", "10,000,000"}));
  EXPECT_EQ(RadioGroup1(f)->ItemIndex(), 0);
  EXPECT_EQ(RadioGroup2(f)->title(), "Méthodes");
  EXPECT_EQ(Textes(*RadioGroup2(f)), QStringList({"Toutes", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(RadioGroup2(f)->ItemIndex(), 0);
  EXPECT_EQ(tbNbTEsts(f)->orientation(), Qt::Horizontal);
  EXPECT_EQ(tbNbTEsts(f)->minimum(), 1);
  EXPECT_EQ(tbNbTEsts(f)->maximum(), 100);
  EXPECT_EQ(tbNbTEsts(f)->value(), 1);
  EXPECT_EQ(tbNbTEsts(f)->singleStep(), 10);
  EXPECT_EQ(tbNbTEsts(f)->pageStep(), 10);
  EXPECT_EQ(tbNbTEsts(f)->tickInterval(), 10);
}

// Each control at its place; after a resize, each keeps its distances to the
// edges its anchors name.
TEST_F(FenetreTest, ControlsKeepTheirAnchoredDistances) {
  TForm2& f = *Fenetre;
  struct TCas {
    QWidget* Controle;
    QRect Conception;
    QRect Agrandie;  // window 100 wider and 50 taller
  };
  const TCas cas[] = {
      {Button1(f), {448, 5, 89, 25}, {548, 5, 89, 25}},
      {Memo1(f), {8, 8, 433, 435}, {8, 8, 533, 485}},
      {CheckBox1(f), {447, 64, 97, 17}, {547, 64, 97, 17}},
      {RadioGroup1(f), {447, 232, 97, 211}, {547, 232, 97, 261}},
      {RadioGroup2(f), {448, 88, 96, 137}, {548, 88, 96, 137}},
      // The track bar follows the right edge with the column around it.
      {tbNbTEsts(f), {448, 32, 94, 25}, {548, 32, 94, 25}},
  };
  f.show();
  const int bande = rzq::TBandeProgression::kHauteur;
  for (const TCas& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Conception) << c.Controle->metaObject()->className();
  EXPECT_EQ(Bande(f)->geometry(), QRect(8, 451, 529, bande - 5));
  f.resize(645, 500 + bande);
  QApplication::processEvents();
  for (const TCas& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Agrandie) << c.Controle->metaObject()->className();
  EXPECT_EQ(Bande(f)->geometry(), QRect(8, 501, 629, bande - 5));
  // No smaller than the designed size.
  f.resize(400, 300);
  QApplication::processEvents();
  for (const TCas& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Conception) << c.Controle->metaObject()->className();
}

// The window opens within the screen's available area, its button and its
// strip in sight. The test runs also on a screen smaller than the window
// (1280 × 900 at a scale factor of 2: 640 × 450), where the designed place
// and size cannot be kept.
TEST_F(FenetreTest, OpensWithinTheScreensAvailableArea) {
  TForm2& f = *Fenetre;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, rzq::test::kDelaiMs));
  const QRect disponible = f.screen()->availableGeometry();
  EXPECT_TRUE(disponible.contains(f.frameGeometry()))
      << f.frameGeometry().y() << "+" << f.frameGeometry().height() << " in "
      << disponible.height();
  EXPECT_TRUE(f.rect().contains(Button1(f)->geometry()));
  EXPECT_TRUE(f.rect().contains(Bande(f)->geometry()));
  const QSize conception(545, 450 + rzq::TBandeProgression::kHauteur);
  if (disponible.height() > conception.height() + 100) {
    EXPECT_EQ(f.size(), conception);
  }
}

// Where a window's frame goes: where it was designed when it fits, moved in
// when it does not, and made smaller when the area is smaller than it.
TEST(Placement, WithinTheAvailableArea) {
  const QRect disponible(0, 30, 640, 420);
  const std::pair<QRect, QRect> cas[] = {
      {{240, 209, 300, 200}, {240, 209, 300, 200}},  // fits
      {{240, 209, 553, 500}, {87, 30, 553, 420}},    // too tall: moved in, shorter
      {{500, 10, 300, 200}, {340, 30, 300, 200}},    // off to the right and above
      {{-50, 300, 1000, 100}, {0, 300, 640, 100}},   // too wide
  };
  for (const auto& [voulu, attendu] : cas)
    EXPECT_EQ(rzq::PlacementDansEcran(voulu, disponible), attendu) << voulu.x() << "," << voulu.y();
}

// Every caption is whole at the designed geometry: each captioned control's
// size hint, which the style computes from the font, fits its designed size.
TEST_F(FenetreTest, EveryCaptionFitsItsControl) {
  TForm2& f = *Fenetre;
  tbNbTEsts(f)->setValue(100);  // the button's longest caption, "100 Tests"
  f.show();
  std::vector<QWidget*> controles = {Button1(f), CheckBox1(f), RadioGroup1(f), RadioGroup2(f)};
  for (const TRadioGroup* groupe : {RadioGroup1(f), RadioGroup2(f)})
    for (int i = 0; i < groupe->Count(); ++i) controles.push_back(groupe->Item(i));
  for (QWidget* c : controles) {
    const QSize indication = c->sizeHint();
    EXPECT_TRUE(indication.width() <= c->width() && indication.height() <= c->height())
        << c->metaObject()->className() << " \"" << c->property("text").toString().toStdString()
        << c->property("title").toString().toStdString() << "\" needs " << indication.width() << "x"
        << indication.height() << ", has " << c->width() << "x" << c->height();
  }
}

TEST_F(FenetreTest, TrackBarNamesTheButton) {
  const std::pair<int, QString> cas[] = {{2, "2 Tests"}, {100, "100 Tests"}, {1, "Tester"}};
  for (const auto& [position, legende] : cas) {
    tbNbTEsts(*Fenetre)->setValue(position);
    EXPECT_EQ(Button1(*Fenetre)->text(), legende) << position;
  }
}

// The arrow and page keys, and a click beside the handle, step the track bar
// to round numbers of series: from 1 to 10, 20, …, 100, and back to 90, …,
// 10, 1; the button follows.
TEST_F(FenetreTest, TrackBarStepsLandOnRoundNumbers) {
  TForm2& f = *Fenetre;
  ASSERT_TRUE(rzq::test::Activer(f));
  QSlider* barre = tbNbTEsts(f);
  barre->setFocus();
  struct TCas {
    int Depart;
    Qt::Key Touche;
    std::vector<int> Positions;  // after each press
  };
  const TCas cas[] = {
      {1, Qt::Key_Right, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}},
      {100, Qt::Key_Left, {90, 80, 70, 60, 50, 40, 30, 20, 10, 1, 1}},
      {1, Qt::Key_PageUp, {10, 20, 30}},
      {35, Qt::Key_PageUp, {40, 50}},
      {35, Qt::Key_PageDown, {30, 20, 10, 1}},
      {97, Qt::Key_Up, {100}},
      {5, Qt::Key_Down, {1}},
  };
  for (const TCas& c : cas) {
    barre->setValue(c.Depart);
    std::vector<int> positions;
    for (std::size_t i = 0; i < c.Positions.size(); ++i) {
      rzq::test::Touche(f, c.Touche);
      positions.push_back(barre->value());
    }
    EXPECT_EQ(positions, c.Positions) << c.Depart << " " << QTest::toString(c.Touche);
  }
  EXPECT_EQ(Button1(f)->text(), "Tester");  // back at 1
  barre->setValue(1);
  rzq::test::Touche(f, Qt::Key_Right);
  EXPECT_EQ(Button1(f)->text(), "10 Tests");
  // A click on the groove right of the handle: a page up. (The groove's row
  // is the style's: each row is tried from the top until a click moves the
  // bar; a click beside the groove does nothing.)
  for (int y = 0; y < barre->height() && barre->value() == 10; ++y)
    QTest::mouseClick(barre, Qt::LeftButton, {}, QPoint(barre->width() - 3, y));
  EXPECT_EQ(barre->value(), 20);
}

// Tab follows the window's reading order: down the column of controls at the
// right, from the button at its top, then the log beside it, and round again.
TEST_F(FenetreTest, TabFollowsTheReadingOrder) {
  TForm2& f = *Fenetre;
  ASSERT_TRUE(rzq::test::Activer(f));
  // The column, top to bottom as it is laid out.
  std::vector<QWidget*> colonne = {Button1(f), tbNbTEsts(f), CheckBox1(f), RadioGroup1(f),
                                   RadioGroup2(f)};
  std::sort(colonne.begin(), colonne.end(),
            [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
  std::vector<QWidget*> attendu = colonne;
  attendu.push_back(Memo1(f));
  attendu.push_back(Button1(f));
  ASSERT_EQ(attendu.front(), Button1(f));
  // The control that holds the focus: a radio button stands for its group.
  const auto controle = [&]() -> QWidget* {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && qobject_cast<TRadioGroup*>(focus->parentWidget()) != nullptr)
      return focus->parentWidget();
    return focus;
  };
  EXPECT_EQ(controle(), Button1(f));  // where the window opens
  std::vector<QWidget*> parcours = {controle()};
  for (std::size_t i = 1; i < attendu.size(); ++i) {
    rzq::test::Touche(f, Qt::Key_Tab);
    parcours.push_back(controle());
  }
  const auto noms = [](const std::vector<QWidget*>& controles) {
    std::string texte;
    for (const QWidget* c : controles)
      texte += (c != nullptr ? c->objectName().toStdString() : std::string("(aucun)")) + " ";
    return texte;
  };
  EXPECT_EQ(noms(parcours), noms(attendu));
  // Shift+Tab goes the other way.
  rzq::test::Touche(f, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(controle(), Memo1(f));
}

TEST_F(FenetreTest, EachIterationItemSetsTheCount) {
  const uint32_t attendus[] = {1000,    10000,   50000,   100000,  500000,
                               1000000, 2000000, 5000000, 10000000};
  Fenetre->show();
  for (int i : {3, 8, 0, 1, 2, 4, 5, 6, 7}) {
    QTest::mouseClick(RadioGroup1(*Fenetre)->Item(i), Qt::LeftButton);
    EXPECT_EQ(TAccesFenetre::NbIterations(*Fenetre), attendus[i]) << i;
  }
  // No item chosen: the count stays.
  RadioGroup1(*Fenetre)->SetItemIndex(-1);
  Fenetre->RadioGroup1Click();
  EXPECT_EQ(TAccesFenetre::NbIterations(*Fenetre), attendus[7]);
}

TEST_F(FenetreTest, ClickRunsTheSeriesAndLogsEveryLine) {
  Fenetre->show();
  tbNbTEsts(*Fenetre)->setValue(2);
  Memo1(*Fenetre)->setPlainText("reste d'une course précédente");
  QTest::mouseClick(Button1(*Fenetre), Qt::LeftButton);
  EXPECT_FALSE(Button1(*Fenetre)->isEnabled());
  AttendreFin(*Fenetre);
  EXPECT_EQ(Masquer(Journal(*Fenetre)), rzq::test::RunReussi(2, 1000));
  EXPECT_TRUE(Button1(*Fenetre)->isEnabled());
  EXPECT_EQ(Button1(*Fenetre)->text(), "2 Tests");
  // The strip tells what was done: 2 series of 4 tests of 1000 plain bytes,
  // each counted once, in the unit that suits the size.
  EXPECT_EQ(Bande(*Fenetre)->value(), rzq::TBandeProgression::kPas);
  EXPECT_TRUE(Bande(*Fenetre)->text().startsWith("8,0 ko en "))
      << Bande(*Fenetre)->text().toStdString();
  EXPECT_EQ(Fenetre->Execution().Progression().UnitesFaites(), 2u * 4u * 1000u);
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
  RadioGroup2(*Fenetre)->SetItemIndex(GetParam().Methode);
  CheckBox1(*Fenetre)->setChecked(GetParam().Securise);
  bool vu = false;
  TAccesFenetre::Autotest(*Fenetre).TEST_Injection =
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
      };
  Fenetre->Button1Click();
  AttendreFin(*Fenetre);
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
  TAccesFenetre::Autotest(*Fenetre).TEST_Injection =
      [](rzq::TEtapeSerie etape, rzq::TRZQChiffre& chiffre, rzq::TRZQDechiffre&) {
        if (etape == rzq::TEtapeSerie::AvantTest1)
          TAccesGrille::EcrireCase(chiffre, chiffre.Position(0), 1);
      };
  QString message;
  bool boutonActif = false;
  TLignes journal;
  rzq::test::QuandModal([&](QWidget* modal) {
    auto* boite = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(boite, nullptr);
    message = boite->text();
    boutonActif = Button1(*Fenetre)->isEnabled();
    journal = Journal(*Fenetre);
    EXPECT_EQ(boite->icon(), QMessageBox::Critical);
    boite->accept();
  });
  QTest::mouseClick(Button1(*Fenetre), Qt::LeftButton);
  AttendreFin(*Fenetre);
  rzq::test::AttendreQue([&] { return !message.isEmpty(); }, "la boîte du message d'erreur");

  EXPECT_FALSE(message.isEmpty());
  EXPECT_TRUE(boutonActif);
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(Masquer(TLignes(journal.end() - 4, journal.end())),
            (TLignes{"Test 1: Chiffrage/Dechiffrage de 1000 \"a\"", rzq::test::kTirets,
                     "Terminé en #ms - Libération des objets", rzq::test::Cloture(0, 1)}));
  // The program goes on: the next run passes.
  TAccesFenetre::Autotest(*Fenetre).TEST_Injection = {};
  Fenetre->Button1Click();
  AttendreFin(*Fenetre);
  EXPECT_EQ(Masquer(Journal(*Fenetre)), rzq::test::RunReussi(1, 1000));
}

// While a run works, the event loop goes on: a timer fires, the strip moves,
// and the log shows the lines as they are written.
TEST_F(FenetreTest, WindowLivesWhileARunWorks) {
  TForm2& f = *Fenetre;
  f.show();
  RadioGroup1(f)->SetItemIndex(1);  // 10000 iterations: about 30 reports a series
  Ralentir(f);
  int tops = 0;
  std::vector<int> positions;  // of the strip, at each tick during the run
  std::size_t lignesPendant = 0;
  QTimer minuteur;
  QObject::connect(&minuteur, &QTimer::timeout, [&] {
    if (!f.Execution().EnCours()) return;
    ++tops;
    if (positions.empty() || positions.back() != Bande(f)->value())
      positions.push_back(Bande(f)->value());
    lignesPendant = std::max(lignesPendant, Journal(f).size());
  });
  minuteur.start(10);
  f.Button1Click();
  AttendreFin(f);
  minuteur.stop();
  EXPECT_GT(tops, 0);
  // At least two positions strictly between the start and the end.
  const auto entre = std::count_if(positions.begin(), positions.end(),
                                   [](int p) { return p > 0 && p < rzq::TBandeProgression::kPas; });
  EXPECT_GE(entre, 2);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_GT(lignesPendant, 0u);
  EXPECT_EQ(Masquer(Journal(f)), rzq::test::RunReussi(1, 10000));
}

// Esc, or closing the window, stops the run: the stop line where it stood,
// then the clean-up lines of the series and of the run; no error box. Closing
// then closes the window.
TEST_F(FenetreTest, EscOrClosingStopsTheRun) {
  for (const bool fermer : {false, true}) {
    auto fenetre = std::make_unique<TForm2>();
    TForm2& f = *fenetre;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, rzq::test::kDelaiMs));
    tbNbTEsts(f)->setValue(3);
    RadioGroup1(f)->SetItemIndex(1);
    Ralentir(f);
    bool boite = false;
    QTimer guetteur;
    QObject::connect(&guetteur, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget()) boite = true;
    });
    guetteur.start(5);
    // The run waits before Test2 of the first series until the stop is asked.
    std::atomic<bool> avantTest2{false};
    TAccesFenetre::Autotest(f).TEST_Injection = [&](rzq::TEtapeSerie etape, rzq::TRZQChiffre&,
                                                    rzq::TRZQDechiffre&) {
      if (etape != rzq::TEtapeSerie::AvantTest2) return;
      avantTest2 = true;
      while (!f.Execution().Progression().ArretDemande())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    f.Button1Click();
    ASSERT_TRUE(rzq::test::AttendreQue([&] { return avantTest2.load(); },
                                       "le test 2 de la première série"));
    const auto debut = std::chrono::steady_clock::now();
    if (fermer) {
      // As in the program, the event loop runs until the window is closed;
      // the window closes once the run has ended, and the loop returns 0.
      QTimer::singleShot(0, [&] {
        EXPECT_FALSE(f.close());  // not yet: the run ends first
        EXPECT_TRUE(f.isVisible());
      });
      EXPECT_EQ(QApplication::exec(), 0);
      EXPECT_FALSE(f.Execution().EnCours());
    } else {
      QTest::keyClick(Memo1(f), Qt::Key_Escape);
      AttendreFin(f);
    }
    const auto delai =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut);
    RecordProperty(fermer ? "delai_fermeture_ms" : "delai_echap_ms", std::to_string(delai.count()));
    guetteur.stop();
    const TLignes journal = Masquer(Journal(f));
    ASSERT_GE(journal.size(), 6u);
    EXPECT_EQ(
        TLignes(journal.end() - 6, journal.end()),
        (TLignes{rzq::test::kTirets, "Test 2: Chiffrage/Dechiffrage de 10000 caractères aléatoires",
                 kArret, rzq::test::kTirets, "Terminé en #ms - Libération des objets",
                 rzq::test::Cloture(0, 3)}))
        << (fermer ? "closing" : "Esc");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Lancement du test 2 sur 3"), 0);
    EXPECT_FALSE(boite);
    EXPECT_TRUE(Button1(f)->isEnabled());
    EXPECT_EQ(f.isVisible(), !fermer);
  }
}

// A click or a key on the greyed button during a run starts nothing, then or
// afterwards; Enter on the focused button starts a run.
TEST_F(FenetreTest, InputDuringARunStartsNothingAndEnterClicks) {
  TForm2& f = *Fenetre;
  ASSERT_TRUE(rzq::test::Activer(f));
  Ralentir(f);
  Button1(f)->setFocus();
  QTest::keyClick(Button1(f), Qt::Key_Return);
  ASSERT_TRUE(f.Execution().EnCours());
  EXPECT_FALSE(Button1(f)->isEnabled());
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(Button1(f), Qt::LeftButton);
    QTest::keyClick(Button1(f), Qt::Key_Space);
    QTest::keyClick(Button1(f), Qt::Key_Enter);
    f.Button1Click();
    QTest::qWait(10);
  }
  AttendreFin(f);
  QTest::qWait(100);  // anything held back would start now
  EXPECT_FALSE(f.Execution().EnCours());
  EXPECT_EQ(Masquer(Journal(f)), rzq::test::RunReussi(1, 1000));
  // With the run over, Enter on the focused button starts the next one.
  f.Execution().Progression().TEST_Ralenti = {};
  Memo1(f)->clear();
  Button1(f)->setFocus();
  QTest::keyClick(Button1(f), Qt::Key_Enter);
  AttendreFin(f);
  EXPECT_EQ(Masquer(Journal(f)), rzq::test::RunReussi(1, 1000));
}

// Keys typed during a run change neither the log nor anything else: the focus
// waits on the window while the button is grey (not in the log), and the log
// takes no input even when clicked. Once the run has ended the focus is back
// on the button, where Space starts the next run.
TEST_F(FenetreTest, KeysDuringARunChangeNothingAndTheFocusComesBackToTheButton) {
  TForm2& f = *Fenetre;
  ASSERT_TRUE(rzq::test::Activer(f));
  for (const bool cliquerLeJournal : {false, true}) {
    rzq::test::TMiChemin miChemin;
    rzq::test::RetenirAMiChemin(f, miChemin);
    Button1(f)->setFocus();
    Touche(f, Qt::Key_Return);
    ASSERT_TRUE(f.Execution().EnCours());
    rzq::test::AttendreMiChemin(miChemin);
    EXPECT_FALSE(Button1(f)->isEnabled());
    EXPECT_FALSE(Memo1(f)->hasFocus()) << cliquerLeJournal;
    if (cliquerLeJournal) {
      QTest::mouseClick(Memo1(f)->viewport(), Qt::LeftButton);
      ASSERT_TRUE(Memo1(f)->hasFocus());
    }
    const QString pendant = Memo1(f)->toPlainText();
    Touche(f, Qt::Key_Return);
    Taper(f, "abc");
    Touche(f, Qt::Key_Backspace);
    Touche(f, Qt::Key_Delete);
    Touche(f, Qt::Key_Z, Qt::ControlModifier);
    Touche(f, Qt::Key_X, Qt::ControlModifier);
    Touche(f, Qt::Key_V, Qt::ControlModifier);
    Touche(f, Qt::Key_Space);
    EXPECT_EQ(Memo1(f)->toPlainText().toStdString(), pendant.toStdString());
    miChemin.Reprendre = true;
    AttendreFin(f);
    EXPECT_EQ(Masquer(Journal(f)), rzq::test::RunReussi(1, 1000)) << cliquerLeJournal;
    EXPECT_TRUE(Button1(f)->hasFocus()) << cliquerLeJournal;
    // Nor can undo take back any of the run's lines afterwards.
    const QString apres = Memo1(f)->toPlainText();
    Memo1(f)->setFocus();
    for (int i = 0; i < 3; ++i) Touche(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Memo1(f)->toPlainText().toStdString(), apres.toStdString()) << cliquerLeJournal;
    Button1(f)->setFocus();
  }
  f.Execution().Progression().TEST_Ralenti = {};
  Memo1(f)->clear();
  // Space started the run, as its log shows once it has ended (a run this
  // short may end inside the key's own handling).
  Touche(f, Qt::Key_Space);
  AttendreFin(f);
  EXPECT_EQ(Masquer(Journal(f)), rzq::test::RunReussi(1, 1000));
}

// During a run the log takes no input, but the keys move its view: Ctrl+Home
// to the first line, Ctrl+End to the last (after which it follows the run
// again), the page keys by a page.
TEST_F(FenetreTest, KeysMoveTheLogsViewDuringARun) {
  TForm2& f = *Fenetre;
  ASSERT_TRUE(rzq::test::Activer(f));
  tbNbTEsts(f)->setValue(40);  // lines enough to scroll by mid-run
  rzq::test::TMiChemin miChemin;
  rzq::test::RetenirAMiChemin(f, miChemin);
  f.Button1Click();
  rzq::test::AttendreMiChemin(miChemin);
  QScrollBar* barre = Memo1(f)->verticalScrollBar();
  ASSERT_GT(barre->maximum(), 2 * barre->pageStep());
  QTest::mouseClick(Memo1(f)->viewport(), Qt::LeftButton);
  ASSERT_TRUE(Memo1(f)->hasFocus());
  const QString pendant = Memo1(f)->toPlainText();
  const auto ctrl = Qt::ControlModifier;
  Touche(f, Qt::Key_Home, ctrl);
  EXPECT_EQ(barre->value(), 0);
  Touche(f, Qt::Key_PageDown);
  EXPECT_EQ(barre->value(), barre->pageStep());
  Touche(f, Qt::Key_End, ctrl);
  EXPECT_EQ(barre->value(), barre->maximum());
  Touche(f, Qt::Key_PageUp);  // about a page up
  EXPECT_LT(barre->value(), barre->maximum());
  EXPECT_GE(barre->value(), barre->maximum() - barre->pageStep() - 1);
  Touche(f, Qt::Key_End, ctrl);
  EXPECT_EQ(Memo1(f)->toPlainText().toStdString(), pendant.toStdString());
  miChemin.Reprendre = true;
  AttendreFin(f);
  // Back at the end, the view followed the run to its last line.
  EXPECT_EQ(barre->value(), barre->maximum());
  EXPECT_EQ(Masquer(Journal(f)), rzq::test::RunReussi(40, 1000));
}

// After a run the log stays editable, but only after the run's lines: what
// the user types, cuts, deletes or takes back never lands in them or between
// them, and undo takes back only the user's own edits. Copying still works.
TEST_F(FenetreTest, UserEditsAfterARunNeverReachTheRunsLines) {
  TForm2& f = *Fenetre;
  ASSERT_TRUE(rzq::test::Activer(f));
  const auto ctrl = Qt::ControlModifier;
  struct TCas {
    const char* Nom;
    std::function<void()> Gestes;
    TLignes Ajoutees;  // after the run's lines
  };
  const TCas cas[] = {
      {"undo right after the run",
       [&] {
         for (int i = 0; i < 3; ++i) Touche(f, Qt::Key_Z, ctrl);
       },
       {}},
      {"typed inside the third line",
       [&] {
         Touche(f, Qt::Key_Home, ctrl);
         Touche(f, Qt::Key_Down);
         Touche(f, Qt::Key_Down);
         Touche(f, Qt::Key_Right);
         Taper(f, "abc");
         Touche(f, Qt::Key_Return);
       },
       {}},
      {"Backspace and Delete at the start and in the middle",
       [&] {
         Touche(f, Qt::Key_Home, ctrl);
         Touche(f, Qt::Key_Delete);
         Touche(f, Qt::Key_Down);
         Touche(f, Qt::Key_Backspace);
         Touche(f, Qt::Key_Backspace, ctrl);
       },
       {}},
      {"all selected, then cut, deleted or replaced",
       [&] {
         Touche(f, Qt::Key_A, ctrl);
         Touche(f, Qt::Key_X, ctrl);
         Touche(f, Qt::Key_A, ctrl);
         Touche(f, Qt::Key_Delete);
         Touche(f, Qt::Key_A, ctrl);
         Taper(f, "z");
       },
       {}},
      {"typed at the end: a line of its own",
       [&] {
         Touche(f, Qt::Key_End, ctrl);
         Taper(f, "abc");
       },
       {"abc"}},
      {"the user's line cannot be joined to the last one",
       [&] {
         Touche(f, Qt::Key_End, ctrl);
         Taper(f, "ab");
         Touche(f, Qt::Key_Home);
         Touche(f, Qt::Key_Backspace);
         Touche(f, Qt::Key_Up);
         Touche(f, Qt::Key_End);
         Touche(f, Qt::Key_Delete);
       },
       {"ab"}},
      {"undo takes back the user's text, then nothing more",
       [&] {
         Touche(f, Qt::Key_End, ctrl);
         Taper(f, "abc");
         Touche(f, Qt::Key_Return);
         Taper(f, "d");
         for (int i = 0; i < 10; ++i) Touche(f, Qt::Key_Z, ctrl);
       },
       {}},
      {"pasted at the end of the run's last line",
       [&] {
         Touche(f, Qt::Key_Home, ctrl);
         Touche(f, Qt::Key_End, Qt::ShiftModifier);
         Touche(f, Qt::Key_C, ctrl);
         Touche(f, Qt::Key_End, ctrl);
         Touche(f, Qt::Key_V, ctrl);
       },
       {"Lancement du test 1 sur 1"}},
  };
  for (const TCas& c : cas) {
    f.Button1Click();
    AttendreFin(f);
    ASSERT_TRUE(Button1(f)->hasFocus());
    const TLignes run = Journal(f);
    ASSERT_EQ(Masquer(run), rzq::test::RunReussi(1, 1000));
    Memo1(f)->setFocus();
    c.Gestes();
    TLignes attendu = run;
    attendu.insert(attendu.end(), c.Ajoutees.begin(), c.Ajoutees.end());
    EXPECT_EQ(Journal(f), attendu) << c.Nom;
  }
  // Ctrl+A, Ctrl+C copies the whole log.
  Memo1(f)->setFocus();
  Touche(f, Qt::Key_A, ctrl);
  Touche(f, Qt::Key_C, ctrl);
  EXPECT_EQ(QApplication::clipboard()->text(), Memo1(f)->toPlainText());
}

// The view follows the last line, stops following once the user scrolls up,
// and follows again once the user is back at the end.
TEST_F(FenetreTest, ViewFollowsTheLastLineUnlessScrolledUp) {
  TForm2& f = *Fenetre;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, rzq::test::kDelaiMs));
  QScrollBar* barre = Memo1(f)->verticalScrollBar();
  auto ecrire = [&](int n) {
    for (int i = 0; i < n; ++i) f.Trace("ligne " + std::to_string(i));
  };
  ecrire(100);
  ASSERT_GT(barre->maximum(), 0);
  EXPECT_EQ(barre->value(), barre->maximum());
  barre->setValue(10);  // the user scrolls up
  ecrire(20);
  EXPECT_EQ(barre->value(), 10);
  barre->setValue(barre->maximum());  // and back to the end
  const int avant = barre->maximum();
  ecrire(20);
  EXPECT_GT(barre->maximum(), avant);
  EXPECT_EQ(barre->value(), barre->maximum());
}

// Following depends only on where the user left the view: a window made
// shorter (a plain resize, or restored after being maximised) keeps a view
// at the end following the last line, and one the user scrolled up where it
// is.
TEST_F(FenetreTest, ViewFollowsTheLastLineWhateverTheWindowsSize) {
  TForm2& f = *Fenetre;
  QScrollBar* barre = Memo1(f)->verticalScrollBar();
  int ligne = 0;
  auto ecrire = [&](int n) {
    for (int i = 0; i < n; ++i) f.Trace("ligne " + std::to_string(ligne++));
    QApplication::processEvents();
  };
  struct TCas {
    const char* Nom;
    std::function<void()> Retrecir;  // from a tall window, with the view at the end
  };
  const TCas cas[] = {
      {"resized shorter",
       [&] {
         f.resize(545, 470);
         QApplication::processEvents();
       }},
      {"restored after being maximised",
       [&] {
         f.showMaximized();
         QApplication::processEvents();
         ecrire(5);
         f.showNormal();
         f.resize(545, 470);
         QApplication::processEvents();
       }},
  };
  for (const bool remonte : {false, true}) {
    for (const TCas& c : cas) {
      SCOPED_TRACE(std::string(c.Nom) + (remonte ? ", scrolled up" : ""));
      f.showNormal();
      f.resize(545, 580);
      f.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, rzq::test::kDelaiMs));
      Memo1(f)->clear();
      ecrire(100);
      ASSERT_GT(barre->maximum(), 0);
      ASSERT_EQ(barre->value(), barre->maximum());
      if (remonte) barre->setValue(10);  // the user scrolls up
      c.Retrecir();
      ASSERT_EQ(Memo1(f)->height(), 435);
      ecrire(30);
      if (remonte) {
        EXPECT_EQ(barre->value(), 10);
      } else {
        EXPECT_EQ(barre->value(), barre->maximum());
        // The last line is in view.
        const QTextBlock derniere = Memo1(f)->document()->lastBlock();
        EXPECT_EQ(derniere.text().toStdString(), "ligne " + std::to_string(ligne - 1));
        const QRect curseur = Memo1(f)->cursorRect(QTextCursor(derniere));
        EXPECT_TRUE(Memo1(f)->viewport()->rect().contains(curseur)) << curseur.y();
      }
    }
  }
}

// The strip at mid-run shows the run's share as it stands; after a run it
// shows a full bar and the summary, after a stop or an error its state with
// the time.
TEST_F(FenetreTest, StripShowsTheShareAtMidRunThenHowTheRunEnded) {
  TForm2& f = *Fenetre;
  f.show();
  tbNbTEsts(f)->setValue(4);
  rzq::test::TMiChemin miChemin;
  rzq::test::RetenirAMiChemin(f, miChemin);
  f.Button1Click();
  rzq::test::VerifierBandeAMiChemin(f, *Bande(f), miChemin);
  // Esc: the bar where the run stood.
  QTest::keyClick(&f, Qt::Key_Escape);
  AttendreFin(f);
  EXPECT_EQ(Bande(f)->Etat(), rzq::TBandeProgression::TEtat::Interrompu);
  EXPECT_TRUE(QRegularExpression("^Interrompu après (\\d+ ms|\\d+,\\d s)$")
                  .match(Bande(f)->text())
                  .hasMatch())
      << Bande(f)->text().toStdString();
  EXPECT_GE(Bande(f)->value(), rzq::TBandeProgression::kPas / 2);
  EXPECT_LT(Bande(f)->value(), rzq::TBandeProgression::kPas);
  // An error.
  f.Execution().Progression().TEST_Ralenti = {};
  TAccesFenetre::Autotest(f).TEST_Injection = [](rzq::TEtapeSerie etape, rzq::TRZQChiffre& chiffre,
                                                 rzq::TRZQDechiffre&) {
    if (etape == rzq::TEtapeSerie::AvantTest1)
      TAccesGrille::EcrireCase(chiffre, chiffre.Position(0), 1);
  };
  rzq::test::QuandModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
  f.Button1Click();
  AttendreFin(f);
  EXPECT_EQ(Bande(f)->Etat(), rzq::TBandeProgression::TEtat::Erreur);
  EXPECT_TRUE(Bande(f)->text().startsWith("Erreur après ")) << Bande(f)->text().toStdString();
  rzq::test::AttendreQue([] { return QApplication::activeModalWidget() == nullptr; },
                         "la boîte du message d'erreur fermée");
}

// `rzq selftest` writes the window's log for the same seed and options.
// A refused RZQ_FORM, shown before the window opens: the box holds the text
// rzq writes, the value escaped (ESC as \x1B, a line feed as \x0A) and cut
// after 24 bytes, so that no word of it runs off the box's edge.
TEST(FormeRefuseeTest, BoxShowsTheValueAsRzqWritesIt) {
  const std::string valeur = "x\x1b[31my\nz" + std::string(400, 'v');
  // RZQ_FORM for the life of the object; the form picked again afterwards.
  struct TForme {
    explicit TForme(const std::string& v)
        : Avant(qgetenv("RZQ_FORM")), Definie(qEnvironmentVariableIsSet("RZQ_FORM")) {
      qputenv("RZQ_FORM", QByteArray::fromStdString(v));
      rzq::TAccesTest<rzq::TChoixFormeNoyau>::Oublier();
    }
    ~TForme() {
      if (Definie) {
        qputenv("RZQ_FORM", Avant);
      } else {
        qunsetenv("RZQ_FORM");
      }
      rzq::TAccesTest<rzq::TChoixFormeNoyau>::Oublier();
    }
    QByteArray Avant;
    bool Definie;
  } forme(valeur);
  QString texte;
  QRect cadre, disponible, etiquette;
  int motLePlusLong = 0;
  rzq::test::QuandModal([&](QWidget* modal) {
    auto* boite = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(boite, nullptr);
    texte = boite->text();
    cadre = boite->geometry();
    disponible = boite->screen()->availableGeometry();
    const auto* label = boite->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    etiquette = QRect(label->mapTo(boite, QPoint(0, 0)), label->size());
    for (const QString& mot : texte.split(' '))
      motLePlusLong = std::max(motLePlusLong, label->fontMetrics().horizontalAdvance(mot));
    boite->accept();
  });
  EXPECT_FALSE(rzq::FormeNoyauAcceptee(QStringLiteral("RZQTester")));
  EXPECT_TRUE(texte.startsWith("RZQ_FORM : forme inconnue « x\\x1B[31my\\x0Az" + QString(15, 'v') +
                               "… » (formes : "))
      << texte.toStdString();
  EXPECT_FALSE(texte.contains(QChar(0x1b)));
  EXPECT_FALSE(texte.contains(QChar('\n')));
  // rzq's words, to the character.
  const rzq::test::TResultatRzq rzq = rzq::test::LancerRzq({"selftest"});
  EXPECT_EQ(rzq.Statut, 2);
  EXPECT_EQ(rzq.Erreurs, "rzq : " + texte.toStdString() + "\n");
  // Within the screen, the text within the box, no word wider than its line.
  EXPECT_LE(cadre.width(), disponible.width());
  EXPECT_LE(etiquette.right(), cadre.width());
  EXPECT_LE(motLePlusLong, etiquette.width());
}

TEST_F(FenetreTest, CommandLineWritesTheWindowsLog) {
  tbNbTEsts(*Fenetre)->setValue(2);
  RadioGroup1(*Fenetre)->SetItemIndex(1);
  RadioGroup2(*Fenetre)->SetItemIndex(3);
  CheckBox1(*Fenetre)->setChecked(false);
  Semer(4242);
  Fenetre->Button1Click();
  AttendreFin(*Fenetre);

  const rzq::test::TResultatRzq rzq =
      rzq::test::LancerRzq({"selftest", "--seed", "4242", "--series", "2", "--iterations", "10000",
                            "--method", "3", "--no-secure"});
  EXPECT_EQ(rzq.Statut, 0);
  EXPECT_EQ(Masquer(rzq::test::Decouper(rzq.Sortie)), Masquer(Journal(*Fenetre)));
  EXPECT_EQ(Masquer(Journal(*Fenetre)), rzq::test::RunReussi(2, 10000));
}

}  // namespace
