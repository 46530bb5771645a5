// RZQFileTester's window on Qt's offscreen platform: its controls, the browse
// dialog, runs with their logs and the button's state, and the error report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "AidesTest.h"
#include "BoiteErreur.h"
#include "BoiteNomFichier.h"
#include "Fenetres.h"
#include "Mesures.h"
#include "URZQTestFichier.h"

namespace {

using rzq::test::JournalComplet;
using rzq::test::JournalErreurOuverture;

// The window's controls, found by name.
TBoiteNomFichier* JvFilenameEdit1(const TForm3& f) {
  return rzq::test::Controle<TBoiteNomFichier>(f, "JvFilenameEdit1");
}
QLabel* Label1(const TForm3& f) {
  return rzq::test::Controle<QLabel>(f, "Label1");
}
QPushButton* Button1(const TForm3& f) {
  return rzq::test::Controle<QPushButton>(f, "Button1");
}
QPlainTextEdit* Memo1(const TForm3& f) {
  return rzq::test::Controle<QPlainTextEdit>(f, "Memo1");
}
rzq::TBandeProgression* Bande(const TForm3& f) {
  return rzq::test::Controle<rzq::TBandeProgression>(f, "Bande");
}

std::vector<std::string> Journal(const TForm3& fenetre) {
  std::vector<std::string> lignes;
  for (const QString& ligne : Memo1(fenetre)->toPlainText().split('\n'))
    lignes.push_back(rzq::test::Masquer(ligne.toStdString()));
  return lignes;
}

using rzq::test::AttendreFin;
using rzq::test::kArret;
using rzq::test::Ralentir;

class FileTesterWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre, rzq::test::kDelaiMs));
  }
  void Choisir(const std::string& chemin) {
    JvFilenameEdit1(fenetre)->DefinirTexte(QString::fromStdString(chemin));
  }

  TForm3 fenetre;
  rzq::test::TDossierTemporaire dossier;
};

TEST_F(FileTesterWindow, StartsWithItsControlsInPlace) {
  EXPECT_EQ(fenetre.windowTitle(), "RZQFileTester");
  // The icon from the program's resources, drawn by the SVG plugin.
  EXPECT_FALSE(fenetre.windowIcon().pixmap(QSize(32, 32)).isNull());
  // The designed client area and the progress strip below it.
  EXPECT_EQ(fenetre.size(), QSize(443, 181 + rzq::TBandeProgression::kHauteur));
  EXPECT_EQ(fenetre.minimumSize(), fenetre.size());
  EXPECT_EQ(fenetre.font().family(), rzq::kPolice);
  EXPECT_EQ(fenetre.font().pointSize(), rzq::kTaillePolice);
  EXPECT_EQ(Label1(fenetre)->text(), "Chemin du fichier de test");
  EXPECT_EQ(Button1(fenetre)->text(), "Tester");
  EXPECT_TRUE(Button1(fenetre)->isEnabled());
  EXPECT_TRUE(JvFilenameEdit1(fenetre)->Texte().isEmpty());
  EXPECT_TRUE(Memo1(fenetre)->toPlainText().isEmpty());
  EXPECT_FALSE(Memo1(fenetre)->isReadOnly());
  EXPECT_EQ(Memo1(fenetre)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(Memo1(fenetre)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(Memo1(fenetre)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(JvFilenameEdit1(fenetre)->InitialDir(), QCoreApplication::applicationDirPath() + "/");

  // Designed geometry, then the anchors once the window grows by 100 x 50.
  struct TCas {
    QWidget* Controle;
    QRect Initial;
    QRect Agrandi;
  };
  const TCas cas[] = {
      {Label1(fenetre), {8, 12, 116, 13}, {8, 12, 116, 13}},
      {JvFilenameEdit1(fenetre), {128, 8, 309, 21}, {128, 8, 409, 21}},
      {Button1(fenetre), {355, 40, 80, 25}, {455, 40, 80, 25}},
      {Memo1(fenetre), {8, 40, 341, 136}, {8, 40, 441, 186}},
  };
  const int bande = rzq::TBandeProgression::kHauteur;
  for (const auto& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Initial) << c.Controle->metaObject()->className();
  EXPECT_EQ(Bande(fenetre)->geometry(), QRect(8, 182, 427, bande - 5));
  fenetre.resize(543, 231 + bande);
  for (const auto& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Agrandi) << c.Controle->metaObject()->className();
  EXPECT_EQ(Bande(fenetre)->geometry(), QRect(8, 232, 527, bande - 5));
  // The browse button sits at the right end of the file-name box.
  const QRect bouton = JvFilenameEdit1(fenetre)->BoutonParcourir()->geometry();
  EXPECT_EQ(bouton.right(), JvFilenameEdit1(fenetre)->width() - 1);
  EXPECT_EQ(JvFilenameEdit1(fenetre)->Edition()->geometry().right(), bouton.left() - 1);
}

// The browse dialog opens in the folder of the path in the box, else in the
// last folder picked in it, else in the executable's folder; a file picked
// fills the box.
TEST_F(FileTesterWindow, BrowseDialogOpensInTheBoxsFolderOrTheLastOneAndFillsTheBox) {
  const std::string autre = dossier.Dossier() + "/autre";
  ASSERT_TRUE(std::filesystem::create_directory(autre));
  const QString choisi = QString::fromStdString(dossier.Fichier("choisi.bin", "abc"));
  // Opens the dialog, notes its folder and picks a file (or cancels).
  auto parcourir = [&](const QString& aChoisir) {
    QString dossierDialogue;
    rzq::test::QuandModal([&](QWidget* modal) {
      auto* dialogue = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialogue, nullptr);
      dossierDialogue = dialogue->directory().absolutePath();
      if (aChoisir.isEmpty()) {
        static_cast<QDialog*>(dialogue)->reject();
        return;
      }
      dialogue->selectFile(aChoisir);
      static_cast<QDialog*>(dialogue)->accept();
    });
    JvFilenameEdit1(fenetre)->BoutonParcourir()->click();
    return dossierDialogue;
  };
  const QString racine = QString::fromStdString(dossier.Dossier());
  EXPECT_EQ(parcourir(choisi), QCoreApplication::applicationDirPath());
  EXPECT_EQ(JvFilenameEdit1(fenetre)->FileName(), choisi);
  EXPECT_EQ(parcourir({}), racine);  // the folder of the file in the box
  const std::pair<std::string, QString> cas[] = {
      {autre + "/pas-encore.bin", QString::fromStdString(autre)},  // file need not exist
      {autre, QString::fromStdString(autre)},                      // a folder: itself
      {"", racine},                                                // the last one picked
      {dossier.Dossier() + "/absent/x.bin", racine},               // no such folder
  };
  for (const auto& [texte, attendu] : cas) {
    Choisir(texte);
    EXPECT_EQ(parcourir({}), attendu) << texte;
  }
}

// From the keyboard: Tab goes path, browse, Tester, log; Alt+Down or F4 in
// the path box and Space on the browse button open the dialog; Enter in the
// path box starts the test.
TEST_F(FileTesterWindow, KeyboardReachesEveryControlAndStartsTheTest) {
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre, rzq::test::kDelaiMs));
  QLineEdit* chemin = JvFilenameEdit1(fenetre)->Edition();
  chemin->setFocus();
  std::vector<QWidget*> parcours = {QApplication::focusWidget()};
  for (int i = 0; i < 4; ++i) {
    rzq::test::Touche(fenetre, Qt::Key_Tab);
    parcours.push_back(QApplication::focusWidget());
  }
  const std::vector<QWidget*> attendu = {chemin, JvFilenameEdit1(fenetre)->BoutonParcourir(),
                                         Button1(fenetre), Memo1(fenetre), chemin};
  EXPECT_EQ(parcours, attendu);

  struct TOuverture {
    const char* Nom;
    QWidget* Focus;
    Qt::Key Touche;
    Qt::KeyboardModifiers Modificateurs;
  };
  const TOuverture ouvertures[] = {
      {"Alt+Down", chemin, Qt::Key_Down, Qt::AltModifier},
      {"F4", chemin, Qt::Key_F4, Qt::NoModifier},
      {"Space on browse", JvFilenameEdit1(fenetre)->BoutonParcourir(), Qt::Key_Space,
       Qt::NoModifier},
  };
  for (const TOuverture& o : ouvertures) {
    bool ouvert = false;
    rzq::test::QuandModal([&](QWidget* modal) {
      ouvert = qobject_cast<QFileDialog*>(modal) != nullptr;
      static_cast<QDialog*>(modal)->reject();
    });
    // Active again once the last dialog has gone.
    fenetre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre, rzq::test::kDelaiMs));
    o.Focus->setFocus();
    rzq::test::Touche(fenetre, o.Touche, o.Modificateurs);
    // The dialog runs its own loop inside the key's handling: it has come
    // and gone once the key is handled.
    EXPECT_TRUE(ouvert) << o.Nom;
  }

  Choisir(dossier.Fichier("petit", "abc"));
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre, rzq::test::kDelaiMs));
  chemin->setFocus();
  // The key started the run: its whole log is there once it has ended. (The
  // run of a 3-byte file may end, and its end be handled, inside the key's
  // own handling, so whether it still works afterwards is left to chance.)
  rzq::test::Touche(fenetre, Qt::Key_Return);
  AttendreFin(fenetre);
  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
  EXPECT_TRUE(chemin->hasFocus());  // where the user left it, ready for the next Enter
}

TEST_F(FileTesterWindow, RunShowsTheLogAndDisablesTheButtonWhileItRuns) {
  Choisir(dossier.Fichier("petit", rzq::test::OctetsAleatoires(3000)));
  // The button's state at each line of the log as it is written.
  std::vector<bool> boutonActif;
  QObject::connect(Memo1(fenetre), &QPlainTextEdit::textChanged, [&] {
    if (!Memo1(fenetre)->toPlainText().isEmpty())
      boutonActif.push_back(Button1(fenetre)->isEnabled());
  });
  QTest::mouseClick(Button1(fenetre), Qt::LeftButton);
  AttendreFin(fenetre);

  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
  EXPECT_TRUE(Button1(fenetre)->isEnabled());
  // First line and separator before the button is disabled; enabled again only
  // after the closing line.
  const std::vector<bool> attendu = {true, true, false, false, false, false, false, false};
  EXPECT_EQ(boutonActif, attendu);
}

TEST_F(FileTesterWindow, SecondRunReplacesTheFirstLogAndEmptyFileIsOk) {
  Choisir(dossier.Fichier("petit", "du texte"));
  Button1(fenetre)->click();
  AttendreFin(fenetre);
  Choisir(dossier.Fichier("vide", ""));
  Button1(fenetre)->click();
  AttendreFin(fenetre);
  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
  // Nothing to do is all done: a full bar, and no throughput of nothing.
  EXPECT_EQ(Bande(fenetre)->Etat(), rzq::TBandeProgression::TEtat::Fini);
  EXPECT_EQ(Bande(fenetre)->value(), rzq::TBandeProgression::kPas);
  EXPECT_TRUE(Bande(fenetre)->text().startsWith("0 octet en "))
      << Bande(fenetre)->text().toStdString();
  EXPECT_FALSE(Bande(fenetre)->text().contains("/s")) << Bande(fenetre)->text().toStdString();
}

// A path typed as a shell user types it: a leading ~ or ~/ is the home
// folder (HOME), wherever the blanks and quotes the box drops are; ~user and a
// ~ further on stay as typed. The run tests the file the shorthand names.
TEST_F(FileTesterWindow, HomeShorthandIsTheHomeFolder) {
  struct TDossierPersonnel {
    explicit TDossierPersonnel(const std::string& dossier)
        : Avant(qgetenv("HOME")), Defini(qEnvironmentVariableIsSet("HOME")) {
      qputenv("HOME", QByteArray::fromStdString(dossier));
    }
    ~TDossierPersonnel() {
      if (Defini) {
        qputenv("HOME", Avant);
      } else {
        qunsetenv("HOME");
      }
    }
    QByteArray Avant;
    bool Defini;
  } personnel(dossier.Dossier());
  const std::string fichier = dossier.Fichier("fichier", "abc");
  const std::pair<std::string, std::string> cas[] = {
      {"~/fichier", fichier},          {"  ~/fichier ", fichier},
      {"\"~/fichier\"", fichier},      {"~", dossier.Dossier()},
      {"~/", dossier.Dossier() + "/"}, {"~autre/fichier", "~autre/fichier"},
      {"a/~/fichier", "a/~/fichier"},
  };
  for (const auto& [texte, attendu] : cas) {
    Choisir(texte);
    EXPECT_EQ(JvFilenameEdit1(fenetre)->FileName().toStdString(), attendu) << texte;
  }
  Choisir("~/fichier");
  Button1(fenetre)->click();
  AttendreFin(fenetre);
  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
}

TEST_F(FileTesterWindow, FileThatCannotBeOpenedOrCannotPassIsReportedAfterTheCleanUp) {
  const std::string absent = dossier.Dossier() + "/absent";
  const std::string tube = dossier.Dossier() + "/tube";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);  // no writer: the window must not wait
  const std::pair<std::string, std::string> cas[] = {
      {"", "Aucun fichier choisi"},
      {absent,
       "Impossible d'ouvrir le fichier « " + absent + " » : aucun fichier ou dossier de ce nom"},
      {tube, "« " + tube +
                 " » n'est pas un fichier ordinaire mais un tube : le test doit pouvoir le lire "
                 "deux fois du début à la fin"},
  };
  for (const auto& [nom, message] : cas) {
    Choisir(nom);
    QString texte;
    bool critique = false;
    std::vector<std::string> journalAuRapport;
    bool boutonAuRapport = false;
    bool iconeDuProgramme = false;
    int largeur = 0;
    rzq::test::QuandModal([&](QWidget* modal) {
      auto* boite = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(boite, nullptr);
      texte = boite->text();
      critique = boite->icon() == QMessageBox::Critical;
      iconeDuProgramme = boite->windowIcon().cacheKey() == fenetre.windowIcon().cacheKey();
      largeur = boite->width();
      journalAuRapport = Journal(fenetre);
      boutonAuRapport = Button1(fenetre)->isEnabled();
      boite->accept();
    });
    Button1(fenetre)->click();
    AttendreFin(fenetre);
    rzq::test::AttendreQue([&] { return !texte.isEmpty(); }, "la boîte du message d'erreur");
    EXPECT_EQ(texte.toStdString(), message) << nom;
    EXPECT_TRUE(critique) << nom;
    EXPECT_TRUE(iconeDuProgramme) << nom;
    // Wide enough for a window manager's title bar: « RZQFileTester » whole.
    EXPECT_GE(largeur, rzq::LargeurBarreTitre("RZQFileTester")) << nom;
    EXPECT_EQ(journalAuRapport, JournalErreurOuverture()) << nom;
    EXPECT_TRUE(boutonAuRapport) << nom;
    EXPECT_TRUE(fenetre.isVisible()) << nom;  // the program goes on
    EXPECT_EQ(Bande(fenetre)->Etat(), rzq::TBandeProgression::TEtat::Erreur) << nom;
    EXPECT_TRUE(Bande(fenetre)->text().startsWith("Erreur après ")) << nom;
    EXPECT_EQ(Bande(fenetre)->value(), 0) << nom;
  }
}

// An error box shows its title whole beside the window manager's icon and
// buttons, and its text on one line when that fits in two thirds of the
// screen, else in lines of even length, never wider than the screen.
TEST_F(FileTesterWindow, ErrorBoxShowsItsTitleAndTextWhole) {
  // The title bar needs more than the bold title: an icon and three buttons.
  QFont gras = QApplication::font();
  gras.setBold(true);
  const QFontMetrics barre(gras);
  EXPECT_GT(rzq::LargeurBarreTitre("RZQFileTester"),
            barre.horizontalAdvance("RZQFileTester") + 4 * barre.height());
  const QString formes =
      "RZQ_FORM : forme inconnue « bogus » (formes : portable, avx2, avx512bw, avx512vbmi)";
  const QString longue = "Impossible d'ouvrir le fichier « " + QString(120, 'x') + "/" +
                         QString(60, 'y') + " » : aucun fichier ou dossier de ce nom";
  struct TCas {
    QWidget* Parent;
    QString Titre;
    QString Texte;
    int Lignes;  // 0: more than one, of even length
  };
  const TCas cas[] = {
      {&fenetre, "RZQFileTester", "Aucun fichier choisi", 1},
      {nullptr, "RZQTester", formes, 0},
      {&fenetre, "RZQFileTester", longue + " ; " + longue, 0},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Texte.toStdString());
    const auto boite = rzq::BoiteErreur(c.Parent, c.Titre, c.Texte);
    boite->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(boite.get(), rzq::test::kDelaiMs));
    EXPECT_EQ(boite->icon(), QMessageBox::Critical);
    EXPECT_EQ(boite->windowIcon().cacheKey(), c.Parent != nullptr
                                                  ? fenetre.windowIcon().cacheKey()
                                                  : QApplication::windowIcon().cacheKey());
    EXPECT_GE(boite->width(), rzq::LargeurBarreTitre(c.Titre));
    EXPECT_LE(boite->width(), boite->screen()->availableGeometry().width());
    const auto* etiquette = boite->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(etiquette, nullptr);
    const QFontMetrics mesure = etiquette->fontMetrics();
    const int lignes = etiquette->height() / mesure.lineSpacing();
    if (c.Lignes == 1) {
      EXPECT_EQ(lignes, 1) << etiquette->height();
    } else {
      // As many lines as the text needs at the widest, of even length: the
      // text's width over its lines, plus at most a word.
      EXPECT_GT(lignes, 1);
      EXPECT_LE(etiquette->width(), mesure.horizontalAdvance(c.Texte) / lignes +
                                        mesure.horizontalAdvance(QString(120, 'x') + "/") + 1);
    }
    boite->close();
  }
}

// Whatever the system's locale (the tests run under en_US), the browse
// dialog writes its types and dates in French and its sizes in the strip's
// units (powers of 1000, as FormaterVolume), cuts none of its columns, and
// opens with the file named in the box chosen.
TEST_F(FileTesterWindow, BrowseDialogSpeaksFrenchAndChoosesTheBoxsFile) {
  const std::string petit = dossier.Fichier("petit.bin", std::string(500, 'p'));
  // Sparse: its size costs no disk.
  std::filesystem::resize_file(dossier.Fichier("grand.bin", ""), 1'100'000'000);
  ASSERT_TRUE(std::filesystem::create_directory(dossier.Dossier() + "/sous"));
  const QDateTime date(QDate(2026, 12, 17), QTime(10, 30));
  const timeval dates[2] = {{static_cast<time_t>(date.toSecsSinceEpoch()), 0},
                            {static_cast<time_t>(date.toSecsSinceEpoch()), 0}};
  ASSERT_EQ(::utimes(petit.c_str(), dates), 0);
  Choisir(petit);
  QStringList choisis;
  std::map<std::string, std::vector<std::string>> lignes;  // name: size, type, date shown
  std::vector<std::pair<QString, int>> entetes;            // each heading, and what it lacks
  bool colonnesVisibles = false;
  bool charge = false;
  rzq::test::QuandModal([&](QWidget* modal) {
    auto* dialogue = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialogue, nullptr);
    choisis = dialogue->selectedFiles();
    auto* liste = dialogue->findChild<QTreeView*>("treeView");
    ASSERT_NE(liste, nullptr);
    const QAbstractItemModel* modele = liste->model();
    // The folder's entries come from a thread of the dialog's.
    charge = rzq::test::AttendreQue(
        [&] {
          const QModelIndex racine = liste->rootIndex();
          if (modele->rowCount(racine) != 3) return false;
          for (int r = 0; r < 3; ++r)
            if (modele->index(r, 3, racine).data().toString().isEmpty()) return false;
          return true;
        },
        "la liste du dossier dans le dialogue");
    const QModelIndex racine = liste->rootIndex();
    for (int r = 0; r < modele->rowCount(racine); ++r) {
      std::vector<std::string> colonnes;
      for (int c = 1; c <= 3; ++c)
        colonnes.push_back(modele->index(r, c, racine).data().toString().toStdString());
      lignes[modele->index(r, 0, racine).data().toString().toStdString()] = colonnes;
    }
    const QHeaderView* entete = liste->header();
    int somme = 0;
    for (int c = 0; c < entete->count(); ++c) {
      entetes.emplace_back(modele->headerData(c, Qt::Horizontal).toString(),
                           std::max(0, entete->sectionSizeHint(c) - entete->sectionSize(c)));
      somme += entete->sectionSize(c);
    }
    colonnesVisibles = somme <= liste->viewport()->width();
    static_cast<QDialog*>(dialogue)->reject();
  });
  JvFilenameEdit1(fenetre)->BoutonParcourir()->click();
  ASSERT_TRUE(charge);
  EXPECT_EQ(choisis.join(", ").toStdString(), petit);
  ASSERT_EQ(lignes["petit.bin"].size(), 3u);
  ASSERT_EQ(lignes["sous"].size(), 3u);
  EXPECT_EQ(lignes["petit.bin"][0], "500 octets");
  ASSERT_EQ(lignes["grand.bin"].size(), 3u);
  EXPECT_EQ(lignes["grand.bin"][0], "1,1 Go");  // as the strip shows it
  EXPECT_EQ(lignes["petit.bin"][2], "17/12/2026 10:30");
  EXPECT_EQ(lignes["sous"][1], "Dossier");
  for (const auto& [titre, manque] : entetes) EXPECT_EQ(manque, 0) << titre.toStdString();
  EXPECT_TRUE(colonnesVisibles);
}

// Every caption is whole at the designed geometry: each captioned control's
// size hint, which the style computes from the font, fits its designed size.
TEST_F(FileTesterWindow, EveryCaptionFitsItsControl) {
  for (QWidget* c : std::initializer_list<QWidget*>{Label1(fenetre), Button1(fenetre)}) {
    const QSize indication = c->sizeHint();
    EXPECT_TRUE(indication.width() <= c->width() && indication.height() <= c->height())
        << c->property("text").toString().toStdString() << " needs " << indication.width() << "x"
        << indication.height() << ", has " << c->width() << "x" << c->height();
  }
}

// A word of the log dragged out (selected, then pressed and moved) is offered
// as a copy only, so that no drop target can take it out of the log; the
// log's lines stay as they are.
TEST_F(FileTesterWindow, DragOutOfTheLogOffersACopyOnly) {
  Choisir(dossier.Fichier("petit", "abc"));
  Button1(fenetre)->click();
  AttendreFin(fenetre);
  ASSERT_EQ(Journal(fenetre), JournalComplet(true));
  QPlainTextEdit* journal = Memo1(fenetre);
  // The middle of « Chiffrement » in « 1 - Chiffrement du fichier… ».
  const QTextBlock ligne = journal->document()->findBlockByNumber(2);
  ASSERT_TRUE(ligne.text().startsWith("1 - Chiffrement"));
  QTextCursor mot(ligne);
  mot.setPosition(ligne.position() + 8);
  const QPoint point = journal->cursorRect(mot).center();
  mot.select(QTextCursor::WordUnderCursor);
  journal->setTextCursor(mot);
  ASSERT_EQ(journal->textCursor().selectedText(), "Chiffrement");
  QWidget* vue = journal->viewport();
  QTest::mousePress(vue, Qt::LeftButton, {}, point);
  ASSERT_EQ(journal->textCursor().selectedText(), "Chiffrement");
  QTest::mouseMove(vue, point + QPoint(0, 3 * QApplication::startDragDistance()));
  // The offscreen platform ends the drag at once, as if dropped nowhere; the
  // drag object is left until the event loop runs again.
  const QList<QDrag*> glisses = journal->findChildren<QDrag*>();
  ASSERT_EQ(glisses.size(), 1) << "no drag started";
  EXPECT_EQ(glisses.front()->supportedActions(), Qt::CopyAction);
  EXPECT_EQ(glisses.front()->mimeData()->text(), "Chiffrement");
  QTest::mouseRelease(vue, Qt::LeftButton, {}, point);
  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
  // The log is editable again after the drag.
  EXPECT_FALSE(journal->isReadOnly());
}

// Tab leaves the log, as it leaves any other control, and types nothing;
// Enter on the focused button starts a run.
TEST_F(FileTesterWindow, TabLeavesTheLogAndEnterClicksTheButton) {
  fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre, rzq::test::kDelaiMs));
  Memo1(fenetre)->setFocus();
  QTest::keyClick(Memo1(fenetre), Qt::Key_Tab);
  EXPECT_FALSE(Memo1(fenetre)->hasFocus());
  EXPECT_TRUE(Memo1(fenetre)->toPlainText().isEmpty());

  Choisir(dossier.Fichier("petit", "abc"));
  Button1(fenetre)->setFocus();
  QTest::keyClick(Button1(fenetre), Qt::Key_Return);
  AttendreFin(fenetre);  // the run that Enter started, as its log shows
  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
}

// While a run works the event loop goes on, the strip moves, and no click or
// key on the greyed button starts a second run, then or afterwards.
TEST_F(FileTesterWindow, WindowLivesWhileARunWorksAndInputStartsNothing) {
  Choisir(dossier.Fichier("moyen", rzq::test::OctetsAleatoires(1 << 20)));
  Ralentir(fenetre);
  int tops = 0;
  std::vector<int> positions;  // of the strip, at each tick during the run
  QTimer minuteur;
  QObject::connect(&minuteur, &QTimer::timeout, [&] {
    if (!fenetre.Execution().EnCours()) return;
    ++tops;
    if (positions.empty() || positions.back() != Bande(fenetre)->value())
      positions.push_back(Bande(fenetre)->value());
  });
  minuteur.start(10);
  Button1(fenetre)->click();
  rzq::test::AttendreQue(
      [&] { return !Button1(fenetre)->isEnabled() || !fenetre.Execution().EnCours(); },
      "le bouton grisé pendant l'exécution");
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(Button1(fenetre), Qt::LeftButton);
    QTest::keyClick(Button1(fenetre), Qt::Key_Space);
    QTest::keyClick(Button1(fenetre), Qt::Key_Return);
    fenetre.Button1Click();
    QTest::qWait(10);
  }
  AttendreFin(fenetre);
  QTest::qWait(100);  // anything held back would start now
  minuteur.stop();
  EXPECT_FALSE(fenetre.Execution().EnCours());
  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
  EXPECT_GT(tops, 0);
  const auto entre = std::count_if(positions.begin(), positions.end(),
                                   [](int p) { return p > 0 && p < rzq::TBandeProgression::kPas; });
  EXPECT_GE(entre, 2);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  // At the end: the file's size (its plain bytes, counted once), the time, the
  // pace.
  EXPECT_EQ(Bande(fenetre)->value(), rzq::TBandeProgression::kPas);
  EXPECT_EQ(fenetre.Execution().Progression().UnitesFaites(), 1u << 20);
  EXPECT_TRUE(Bande(fenetre)->text().startsWith("1,0 Mo en "))
      << Bande(fenetre)->text().toStdString();
  EXPECT_TRUE(Bande(fenetre)->text().endsWith("o/s")) << Bande(fenetre)->text().toStdString();
}

// Esc, or closing the window, stops the run: the stop line, the separator and
// the closing line; no error box. Closing then closes the window, and the
// event loop returns 0.
TEST_F(FileTesterWindow, EscOrClosingStopsTheRun) {
  Choisir(dossier.Fichier("moyen", rzq::test::OctetsAleatoires(1 << 20)));
  for (const bool fermer : {false, true}) {
    TForm3 f;
    JvFilenameEdit1(f)->DefinirTexte(JvFilenameEdit1(fenetre)->Texte());
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, rzq::test::kDelaiMs));
    Ralentir(f);
    bool boite = false;
    QTimer guetteur;
    QObject::connect(&guetteur, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget()) boite = true;
    });
    guetteur.start(5);
    f.Button1Click();
    // Once the encryption has reported some progress.
    ASSERT_TRUE(
        rzq::test::AttendreQue([&] { return f.Execution().Progression().UnitesFaites() > 0; },
                               "un premier progrès du chiffrement"));
    if (fermer) {
      fenetre.hide();  // f is the program's one window
      QTimer::singleShot(0, [&] {
        EXPECT_FALSE(f.close());  // not yet: the run ends first
        EXPECT_TRUE(f.isVisible());
      });
      EXPECT_EQ(QApplication::exec(), 0);
    } else {
      QTest::keyClick(Memo1(f), Qt::Key_Escape);
      AttendreFin(f);
    }
    guetteur.stop();
    EXPECT_FALSE(f.Execution().EnCours());
    const std::vector<std::string> journal = Journal(f);
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(journal.end() - 3, journal.end()),
              (std::vector<std::string>{kArret, rzq::test::kSeparateur, rzq::test::kFin}))
        << (fermer ? "closing" : "Esc");
    // The three step lines come before any byte is read, and no verdict.
    EXPECT_EQ(std::count(journal.begin(), journal.end(),
                         "3 - Comparaison du flux obtenu avec le fichier fourni"),
              1);
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& l) {
                              return l.rfind("OK - ", 0) == 0 || l.rfind("ECHEC - ", 0) == 0;
                            }),
              0);
    EXPECT_FALSE(boite);
    EXPECT_TRUE(Button1(f)->isEnabled());
    EXPECT_EQ(f.isVisible(), !fermer);
    // The strip says so, with the bar where the run stood.
    EXPECT_EQ(Bande(f)->Etat(), rzq::TBandeProgression::TEtat::Interrompu);
    EXPECT_TRUE(Bande(f)->text().startsWith("Interrompu après ")) << Bande(f)->text().toStdString();
    EXPECT_GT(Bande(f)->value(), 0);
    EXPECT_LT(Bande(f)->value(), rzq::TBandeProgression::kPas);
  }
}

// At mid-run the strip shows the share of the run's work done, as the run
// counts it.
TEST_F(FileTesterWindow, StripShowsTheShareAtMidRun) {
  Choisir(dossier.Fichier("moyen", rzq::test::OctetsAleatoires(1 << 20)));
  rzq::test::TMiChemin miChemin;
  rzq::test::RetenirAMiChemin(fenetre, miChemin);
  Button1(fenetre)->click();
  rzq::test::VerifierBandeAMiChemin(fenetre, *Bande(fenetre), miChemin);
  miChemin.Reprendre = true;
  AttendreFin(fenetre);
  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
}

// Qt's own dialogs speak French: the browse dialog's buttons.
TEST_F(FileTesterWindow, BrowseDialogIsInFrench) {
  QStringList textes;
  rzq::test::QuandModal([&](QWidget* modal) {
    for (const QPushButton* b : modal->findChildren<QPushButton*>()) textes << b->text();
    static_cast<QDialog*>(modal)->reject();
  });
  JvFilenameEdit1(fenetre)->BoutonParcourir()->click();
  EXPECT_TRUE(textes.contains("&Ouvrir")) << textes.join(", ").toStdString();
  EXPECT_TRUE(textes.contains("Annuler")) << textes.join(", ").toStdString();
}

}  // namespace
