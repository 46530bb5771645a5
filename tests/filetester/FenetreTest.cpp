// RZQFileTester's window on Qt's offscreen platform: its controls, the browse
// dialog, runs with their logs and the button's state, and the error report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <functional>

#include "AidesTest.h"
#include "BoiteNomFichier.h"
#include "URZQTestFichier.h"

namespace {

using rzq::test::JournalComplet;
using rzq::test::JournalErreurOuverture;

std::vector<std::string> Journal(const TForm3& fenetre) {
  std::vector<std::string> lignes;
  for (const QString& ligne : fenetre.Memo1->toPlainText().split('\n'))
    lignes.push_back(rzq::test::MasquerTemps(ligne.toStdString()));
  return lignes;
}

// Runs action on the next modal dialog once it is open (polls the event loop).
void QuandModal(std::function<void(QWidget*)> action, int essais = 500) {
  QTimer::singleShot(10, [action = std::move(action), essais] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      action(modal);
    } else if (essais > 0) {
      QuandModal(action, essais - 1);
    }
  });
}

class FileTesterWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  }
  void Choisir(const std::string& chemin) {
    fenetre.JvFilenameEdit1->DefinirTexte(QString::fromStdString(chemin));
  }

  TForm3 fenetre;
  rzq::test::TDossierTemporaire dossier;
};

TEST_F(FileTesterWindow, StartsWithItsControlsInPlace) {
  EXPECT_EQ(fenetre.windowTitle(), "RZQFileTester");
  EXPECT_EQ(fenetre.size(), QSize(443, 181));
  EXPECT_EQ(fenetre.font().pointSize(), 8);
  EXPECT_EQ(fenetre.Label1->text(), "Chemin du fichier de test");
  EXPECT_EQ(fenetre.Button1->text(), "Tester");
  EXPECT_TRUE(fenetre.Button1->isEnabled());
  EXPECT_TRUE(fenetre.JvFilenameEdit1->Texte().isEmpty());
  EXPECT_TRUE(fenetre.Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(fenetre.Memo1->isReadOnly());
  EXPECT_EQ(fenetre.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(fenetre.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(fenetre.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(fenetre.JvFilenameEdit1->InitialDir(), QCoreApplication::applicationDirPath() + "/");

  // Designed geometry, then the anchors once the window grows by 100 x 50.
  struct TCas {
    QWidget* Controle;
    QRect Initial;
    QRect Agrandi;
  };
  const TCas cas[] = {
      {fenetre.Label1, {8, 12, 116, 13}, {8, 12, 116, 13}},
      {fenetre.JvFilenameEdit1, {128, 8, 309, 21}, {128, 8, 409, 21}},
      {fenetre.Button1, {355, 40, 80, 25}, {455, 40, 80, 25}},
      {fenetre.Memo1, {8, 40, 341, 136}, {8, 40, 441, 186}},
  };
  for (const auto& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Initial) << c.Controle->metaObject()->className();
  fenetre.resize(543, 231);
  for (const auto& c : cas)
    EXPECT_EQ(c.Controle->geometry(), c.Agrandi) << c.Controle->metaObject()->className();
  // The browse button sits at the right end of the file-name box.
  const QRect bouton = fenetre.JvFilenameEdit1->BoutonParcourir()->geometry();
  EXPECT_EQ(bouton.right(), fenetre.JvFilenameEdit1->width() - 1);
  EXPECT_EQ(fenetre.JvFilenameEdit1->Edition()->geometry().right(), bouton.left() - 1);
}

TEST_F(FileTesterWindow, BrowseDialogOpensInTheExecutablesFolderAndFillsTheBox) {
  const QString chemin = QString::fromStdString(dossier.Fichier("choisi.bin", "abc"));
  QString dossierDialogue;
  QuandModal([&](QWidget* modal) {
    auto* dialogue = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialogue, nullptr);
    dossierDialogue = dialogue->directory().absolutePath();
    dialogue->selectFile(chemin);
    static_cast<QDialog*>(dialogue)->accept();
  });
  fenetre.JvFilenameEdit1->BoutonParcourir()->click();
  EXPECT_EQ(dossierDialogue, QCoreApplication::applicationDirPath());
  EXPECT_EQ(fenetre.JvFilenameEdit1->FileName(), chemin);
}

TEST_F(FileTesterWindow, RunShowsTheLogAndDisablesTheButtonWhileItRuns) {
  Choisir(dossier.Fichier("petit", rzq::test::OctetsAleatoires(3000)));
  // The button's state at each line of the log as it is written.
  std::vector<bool> boutonActif;
  QObject::connect(fenetre.Memo1, &QPlainTextEdit::textChanged, [&] {
    if (!fenetre.Memo1->toPlainText().isEmpty())
      boutonActif.push_back(fenetre.Button1->isEnabled());
  });
  QTest::mouseClick(fenetre.Button1, Qt::LeftButton);

  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
  EXPECT_TRUE(fenetre.Button1->isEnabled());
  // First line and separator before the button is disabled; enabled again only
  // after the closing line.
  const std::vector<bool> attendu = {true, true, false, false, false, false, false, false};
  EXPECT_EQ(boutonActif, attendu);
}

TEST_F(FileTesterWindow, SecondRunReplacesTheFirstLogAndEmptyFileIsOk) {
  Choisir(dossier.Fichier("petit", "du texte"));
  fenetre.Button1->click();
  Choisir(dossier.Fichier("vide", ""));
  fenetre.Button1->click();
  EXPECT_EQ(Journal(fenetre), JournalComplet(true));
}

TEST_F(FileTesterWindow, FileThatCannotBeOpenedOrCannotPassIsReportedAfterTheCleanUp) {
  const std::string absent = dossier.Dossier() + "/absent";
  const std::string tube = dossier.Dossier() + "/tube";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);  // no writer: the window must not wait
  const std::pair<std::string, std::string> cas[] = {
      {"", "Impossible d'ouvrir le fichier «  » : No such file or directory"},
      {absent, "Impossible d'ouvrir le fichier « " + absent + " » : No such file or directory"},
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
    QuandModal([&](QWidget* modal) {
      auto* boite = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(boite, nullptr);
      texte = boite->text();
      critique = boite->icon() == QMessageBox::Critical;
      journalAuRapport = Journal(fenetre);
      boutonAuRapport = fenetre.Button1->isEnabled();
      boite->accept();
    });
    fenetre.Button1->click();
    EXPECT_EQ(texte.toStdString(), message) << nom;
    EXPECT_TRUE(critique) << nom;
    EXPECT_EQ(journalAuRapport, JournalErreurOuverture()) << nom;
    EXPECT_TRUE(boutonAuRapport) << nom;
    EXPECT_TRUE(fenetre.isVisible()) << nom;  // the program goes on
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Listing the tests needs no window system.
  bool lister = false;
  for (int i = 1; i < argc; ++i) lister = lister || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  ::testing::InitGoogleTest(&argc, argv);
  if (lister) return RUN_ALL_TESTS();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
