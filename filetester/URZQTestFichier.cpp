/*
 * Shows the file tester's window and runs the test away from the interface thread. A click on the
 * button and Enter in the path box both reach Button1Click, which reads the path, then launches
 * the run through Course. The run's callbacks touch the widgets only through Course.SurInterface,
 * and FinRun closes the run on the window's side.
 */
#include "URZQTestFichier.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "BoiteNomFichier.h"
#include "RZQFileTestRun.h"

TForm3* Form3 = nullptr;

namespace {
constexpr QSize kTailleClient(443, 181);
}

TForm3::TForm3(QWidget* parent)
    : TFenetreRun(kTailleClient, QStringLiteral("RZQFileTester"), parent),
      JvFilenameEdit1(new TBoiteNomFichier(this)),
      Label1(new QLabel(QStringLiteral("Chemin du fichier de test"), this)),
      Button1(new QPushButton(QStringLiteral("Tester"), this)),
      Memo1(new rzq::TJournal(this)) {
  rzq::PreparerFenetre(*this, QStringLiteral("RZQFileTester"));
  // Tests find the controls by these names.
  JvFilenameEdit1->setObjectName(QStringLiteral("JvFilenameEdit1"));
  Label1->setObjectName(QStringLiteral("Label1"));
  Button1->setObjectName(QStringLiteral("Button1"));
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Button1->setAutoDefault(true);  // Enter clicks it when it has the focus
  using A = rzq::TAncrages;
  Ancrages.Placer(Label1, QRect(8, 12, 116, 13), A::akLeft | A::akTop);
  Ancrages.Placer(JvFilenameEdit1, QRect(128, 8, 309, 21), A::akLeft | A::akTop | A::akRight);
  Ancrages.Placer(Button1, QRect(355, 40, 80, 25), A::akTop | A::akRight);
  // The right edge, 8 + 341 = 349, stops six pixels short of the button at 355; the bottom, 40 +
  // 136 = 176, leaves five of the 181 client pixels.
  Ancrages.Placer(Memo1, QRect(8, 40, 341, 136), A::akLeft | A::akTop | A::akRight | A::akBottom);

  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setTabChangesFocus(true);  // Tab moves on, as in any other control
  // Path, browse button, Tester, log.
  setTabOrder(JvFilenameEdit1->Edition(), JvFilenameEdit1->BoutonParcourir());
  setTabOrder(JvFilenameEdit1->BoutonParcourir(), Button1);
  setTabOrder(Button1, Memo1);
  DefinirControles(Button1, Memo1);
  setWindowIcon(QIcon(QStringLiteral(":/icones/rzqfiletester.svg")));

  Dimensionner(QPoint(244, 318));
  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  connect(JvFilenameEdit1, &TBoiteNomFichier::Valider, this, &TForm3::Button1Click);
  connect(&Course, &rzq::TExecution::Fin, this, &TForm3::FinRun);
  FormCreate();
}

TForm3::~TForm3() {
  // The run's lambdas hold this and reach Memo1 and Button1, so the run must have ended before the
  // window is torn down.
  Course.ArreterEtAttendre();
  // Destroying another instance leaves the global pointer as it is.
  if (Form3 == this) Form3 = nullptr;
}

void TForm3::FormCreate() {
  // DossierDialogue falls back on this folder while the box is empty or its path leads to no
  // existing folder.
  JvFilenameEdit1->DefinirInitialDir(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

void TForm3::Button1Click() {
  // Enter in the path box still arrives while the button is disabled, so this test is what keeps a
  // second run from starting.
  if (Course.EnCours()) return;
  DemarrerRun();
  // Read here, on the interface thread, and captured by value: typing in the box during a run does
  // not change the file under test.
  const std::string nom = QFile::encodeName(JvFilenameEdit1->FileName()).toStdString();
  // The run's thread hands the lines and the button's state to this one, in
  // the order the run gives them.
  Course.Lancer([this, nom] {
    const rzq::TEtapesRun etapes{
        .AvantDebut = [this] { Course.SurInterface([this] { GriserBouton(); }); },
        .ApresLiberation = [this] { Course.SurInterface([this] { Button1->setEnabled(true); }); },
    };
    // The returned verdict is dropped because the run has already traced it as a log line. Each
    // line is copied into its closure, as the reference may not outlive the call.
    rzq::TesterFichier(
        nom,
        [this](const std::string& ligne) { Course.SurInterface([this, ligne] { Trace(ligne); }); },
        etapes, &Course.Progression());
  });
}

void TForm3::FinRun(bool interrompu, const QString& erreur, double secondes) {
  // The button is enabled already, unless the run failed before its start.
  TerminerRun(interrompu, erreur, secondes);
}

void TForm3::Trace(const std::string& texte) {
  // The run writes its lines in UTF-8; passing the size spares a search for a terminating zero.
  Memo1->Ajouter(QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())));
}
