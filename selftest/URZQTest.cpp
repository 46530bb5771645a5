#include "URZQTest.h"

#include <QCheckBox>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "RadioGroup.h"

TForm2* Form2 = nullptr;

namespace {

// The rectangles passed to Placer are laid out in this size: the log spans x 8 to 441, the column
// beside it 447 to 544.
constexpr QSize kClientConception(545, 450);

// RadioGroup1's items: the caption and the iteration count it gives.
struct TChoixIterations {
  const char* Libelle;
  uint32_t Nombre;
};
// An entry's position is also its item index in RadioGroup1: LibellesIterations and
// RadioGroup1Click both rely on this order.
constexpr TChoixIterations kIterations[] = {
    {"1,000", 1000},        {"10,000", 10000},      {"50,000", 50000},
    {"100,000", 100000},    {"500,000", 500000},    {"1,000,000", 1000000},
    {"2,000,000", 2000000}, {"5,000,000", 5000000}, {"10,000,000", 10000000},
};

QStringList LibellesIterations() {
  QStringList libelles;
  for (const TChoixIterations& choix : kIterations) libelles << QString::fromUtf8(choix.Libelle);
  return libelles;
}

// Tab goes through the controls in this order; a group's buttons are passed
// in theirs (Tab stops at its chosen one, the arrows move among them).
void OrdreTabulation(std::initializer_list<QWidget*> controles) {
  QWidget* precedent = nullptr;
  const auto suivant = [&](QWidget* arret) {
    if (precedent != nullptr) QWidget::setTabOrder(precedent, arret);
    precedent = arret;
  };
  for (QWidget* controle : controles) {
    if (const auto* groupe = qobject_cast<TRadioGroup*>(controle)) {
      for (int i = 0; i < groupe->Count(); ++i) suivant(groupe->Item(i));
    } else {
      suivant(controle);
    }
  }
}

// Where a step of the track bar from valeur leads: to the next multiple of
// pas above it (or below it, down), within the bar's bounds, so that from 1
// the steps go 10, 20, …, 100 and back 90, …, 10, 1.
int PositionRonde(const QAbstractSlider& barre, int valeur, bool monte) {
  const int pas = barre.pageStep();
  const int cible = monte ? (valeur / pas + 1) * pas : (valeur - 1) / pas * pas;
  return std::clamp(cible, barre.minimum(), barre.maximum());
}

}  // namespace

TForm2::TForm2(QWidget* parent)
    : TFenetreRun(kClientConception, QStringLiteral("RZQTester"), parent),
      Series(rzq::TOptionsAutotest{
                 [this] { return NombreSeries.load(); },
                 [this] { return Methode.load(); },
                 [this] { return ModeSecurise.load(); },
                 [this] { return NbIterations.load(); },
             },
             // On the run's thread: the line goes to the log in its turn.
             [this](const std::string& texte) {
               Course.SurInterface([this, texte] { Trace(texte); });
             }) {
  rzq::PreparerFenetre(*this, QStringLiteral("VuxRZQTester"));
  Series.DefinirProgression(&Course.Progression());

  Button1 = new QPushButton(QStringLiteral("Tester"), this);
  Button1->setAutoDefault(true);  // Enter clicks it when it has the focus
  Memo1 = new rzq::TJournal(this);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setTabChangesFocus(true);
  CheckBox1 = new QCheckBox(QStringLiteral("Mode sécurisé"), this);
  CheckBox1->setChecked(true);
  RadioGroup1 = new TRadioGroup(QStringLiteral("Nb. Itérations"), LibellesIterations(), this);
  RadioGroup1->SetItemIndex(0);
  RadioGroup2 =
      new TRadioGroup(QStringLiteral("Méthodes"), {"Toutes", "1", "2", "3", "4", "5"}, this);
  RadioGroup2->SetItemIndex(0);
  tbNbTEsts = new QSlider(Qt::Horizontal, this);
  tbNbTEsts->setRange(1, 100);
  tbNbTEsts->setValue(1);
  tbNbTEsts->setSingleStep(10);
  tbNbTEsts->setPageStep(10);
  tbNbTEsts->setTickInterval(10);
  tbNbTEsts->setTickPosition(QSlider::TicksBelow);
  // Tests find the controls by these names.
  Button1->setObjectName(QStringLiteral("Button1"));
  Memo1->setObjectName(QStringLiteral("Memo1"));
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
  tbNbTEsts->setObjectName(QStringLiteral("tbNbTEsts"));

  using A = rzq::TAncrages;
  Ancrages.Placer(Button1, {448, 5, 89, 25}, A::akTop | A::akRight);
  Ancrages.Placer(Memo1, {8, 8, 433, 435}, A::akLeft | A::akTop | A::akRight | A::akBottom);
  Ancrages.Placer(CheckBox1, {447, 64, 97, 17}, A::akTop | A::akRight);
  Ancrages.Placer(RadioGroup1, {447, 232, 97, 211}, A::akTop | A::akRight | A::akBottom);
  Ancrages.Placer(RadioGroup2, {448, 88, 96, 137}, A::akTop | A::akRight);
  // Anchored to the right like the column around it, so that it never covers
  // the log when the window grows.
  Ancrages.Placer(tbNbTEsts, {448, 32, 94, 25}, A::akTop | A::akRight);

  // The column of controls in reading order, top to bottom, then the log
  // beside it, and round again to the button.
  OrdreTabulation({Button1, tbNbTEsts, CheckBox1, RadioGroup2, RadioGroup1, Memo1});

  connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  connect(RadioGroup1, &TRadioGroup::Click, this, &TForm2::RadioGroup1Click);
  // The arrow and page keys, and a click beside the handle, step to round
  // numbers of series.
  connect(tbNbTEsts, &QSlider::actionTriggered, this, [this](int action) {
    const bool monte = action == QAbstractSlider::SliderSingleStepAdd ||
                       action == QAbstractSlider::SliderPageStepAdd;
    const bool descend = action == QAbstractSlider::SliderSingleStepSub ||
                         action == QAbstractSlider::SliderPageStepSub;
    if (monte || descend)
      tbNbTEsts->setSliderPosition(PositionRonde(*tbNbTEsts, tbNbTEsts->value(), monte));
  });
  connect(tbNbTEsts, &QSlider::valueChanged, this, &TForm2::tbNbTEstsChange);
  connect(tbNbTEsts, &QSlider::valueChanged, this, &TForm2::PublierOptions);
  connect(RadioGroup2, &TRadioGroup::Change, this, &TForm2::PublierOptions);
  connect(CheckBox1, &QCheckBox::toggled, this, &TForm2::PublierOptions);
  connect(&Course, &rzq::TExecution::Fin, this, &TForm2::FinRun);
  DefinirControles(Button1, Memo1);
  setWindowIcon(QIcon(QStringLiteral(":/icones/rzqtester.svg")));

  Dimensionner(QPoint(240, 209));
  PublierOptions();
  FormCreate();
}

TForm2::~TForm2() {
  // This class's members are destroyed before its base: without this wait, the run's thread could
  // still use Series and the atomics after they are gone.
  Course.ArreterEtAttendre();
}

// During a run, the method and the secure mode apply from the next series, but the number of
// series stays as read at the start: moving the slider from 3 to 5 still runs three, while the
// lines show 5.
void TForm2::PublierOptions() {
  NombreSeries = static_cast<int32_t>(tbNbTEsts->value());
  Methode = RadioGroup2->ItemIndex();
  ModeSecurise = CheckBox1->isChecked();
}

void TForm2::FormCreate() {
  NbIterations = 1000;
}

void TForm2::RadioGroup1Click() {
  const int index = RadioGroup1->ItemIndex();
  // An index of -1 keeps the previous count. A new count applies from the next test, even within a
  // series.
  if (index >= 0 && index < static_cast<int>(std::size(kIterations))) {
    NbIterations = kIterations[index].Nombre;
  }
}

void TForm2::tbNbTEstsChange() {
  const int n = tbNbTEsts->value();
  Button1->setText(n == 1 ? QStringLiteral("Tester") : QStringLiteral("%1 Tests").arg(n));
}

void TForm2::Button1Click() {
  // Series takes one run at a time, and this public method can be called without the button.
  if (Course.EnCours()) return;
  DemarrerRun();
  GriserBouton();
  Course.Lancer([this] { Series.Lancer(); });
}

// After the run's last line: the button back, then the error if one ended it.
void TForm2::FinRun(bool interrompu, const QString& erreur, double secondes) {
  TerminerRun(interrompu, erreur, secondes);
}

// Touches Memo1, so it must run on the interface thread; the run's lines get here through
// SurInterface.
void TForm2::Trace(const std::string& texte) {
  Memo1->Ajouter(QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())));
}
