#include "URZQTestFichier.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <exception>

#include "BoiteNomFichier.h"
#include "RZQFileRun.h"

TForm3* Form3 = nullptr;

namespace {
constexpr QSize kTailleClient(443, 181);
}

TForm3::TForm3(QWidget* parent)
    : QWidget(parent),
      JvFilenameEdit1(new TBoiteNomFichier(this)),
      Label1(new QLabel(QStringLiteral("Chemin du fichier de test"), this)),
      Button1(new QPushButton(QStringLiteral("Tester"), this)),
      Memo1(new QPlainTextEdit(this)),
      Ancrages(kTailleClient) {
  rzq::PreparerFenetre(*this, QStringLiteral("RZQFileTester"));
  using A = rzq::TAncrages;
  Ancrages.Placer(Label1, QRect(8, 12, 116, 13), A::akLeft | A::akTop);
  Ancrages.Placer(JvFilenameEdit1, QRect(128, 8, 309, 21), A::akLeft | A::akTop | A::akRight);
  Ancrages.Placer(Button1, QRect(355, 40, 80, 25), A::akTop | A::akRight);
  Ancrages.Placer(Memo1, QRect(8, 40, 341, 136), A::akLeft | A::akTop | A::akRight | A::akBottom);

  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabOrder(JvFilenameEdit1, Button1);
  setTabOrder(Button1, Memo1);

  move(244, 318);
  resize(kTailleClient);
  connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  FormCreate();
}

TForm3::~TForm3() {
  if (Form3 == this) Form3 = nullptr;
}

void TForm3::FormCreate() {
  JvFilenameEdit1->DefinirInitialDir(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

void TForm3::Button1Click() {
  Memo1->clear();
  QCoreApplication::processEvents();  // show the cleared log before the run
  const rzq::TEtapesRun etapes{
      .AvantDebut = [this] { Button1->setEnabled(false); },
      .ApresLiberation = [this] { Button1->setEnabled(true); },
  };
  const std::string nom = QFile::encodeName(JvFilenameEdit1->FileName()).toStdString();
  QString erreur;
  try {
    rzq::TesterFichier(
        nom, [this](const std::string& ligne) { Trace(ligne); }, etapes);
  } catch (const std::exception& e) {
    erreur = QString::fromUtf8(e.what());
  }
  if (!erreur.isEmpty()) QMessageBox::critical(this, windowTitle(), erreur);
}

void TForm3::Trace(const std::string& texte) {
  Memo1->appendPlainText(QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())));
}

void TForm3::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Ancrages.Ajuster(size());
}
