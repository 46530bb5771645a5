#include "BoiteNomFichier.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include "DialogueFichier.h"

namespace {

// A shell user's home shorthand: a leading « ~ » alone or before « / » stands
// for the home folder. (« ~user », another user's home, is left as it is.)
QString SansTilde(const QString& nom) {
  if (nom == QLatin1String("~")) return QDir::homePath();
  if (nom.startsWith(QLatin1String("~/"))) return QDir::homePath() + nom.mid(1);
  return nom;
}

}  // namespace

TBoiteNomFichier::TBoiteNomFichier(QWidget* parent)
    : QWidget(parent), LigneEdition(new QLineEdit(this)), Bouton(new QToolButton(this)) {
  Bouton->setAutoRaise(false);  // a raised button, not a flat one
  Bouton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  Bouton->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(LigneEdition);
  connect(Bouton, &QToolButton::clicked, this, &TBoiteNomFichier::Parcourir);
  for (const QKeySequence& touches :
       {QKeySequence(Qt::ALT | Qt::Key_Down), QKeySequence(Qt::Key_F4)}) {
    auto* raccourci = new QShortcut(touches, LigneEdition);
    // Under the default window-wide context, these keys would also fire while another control of
    // the window has the focus.
    raccourci->setContext(Qt::WidgetShortcut);
    connect(raccourci, &QShortcut::activated, this, &TBoiteNomFichier::Parcourir);
  }
  connect(LigneEdition, &QLineEdit::returnPressed, this, &TBoiteNomFichier::Valider);
}

QString TBoiteNomFichier::FileName() const {
  const QString texte = SansTilde(LigneEdition->text());
  if (QFileInfo::exists(texte)) return texte;
  QString nom = texte.trimmed();
  if (nom.size() >= 2 && nom.startsWith('"') && nom.endsWith('"')) nom = nom.mid(1, nom.size() - 2);
  return SansTilde(nom);
}

QString TBoiteNomFichier::Texte() const {
  return LigneEdition->text();
}

void TBoiteNomFichier::DefinirTexte(const QString& texte) {
  LigneEdition->setText(texte);
}

void TBoiteNomFichier::resizeEvent(QResizeEvent*) {
  // The button is square, as high as the box, at its right end.
  const int cote = height();
  LigneEdition->setGeometry(0, 0, width() - cote, cote);
  Bouton->setGeometry(width() - cote, 0, cote, cote);
}

QString TBoiteNomFichier::DossierDialogue() const {
  const QString nom = FileName();
  if (!nom.isEmpty()) {
    const QFileInfo chemin(nom);
    if (chemin.isDir()) return chemin.absoluteFilePath();
    // The file itself need not exist: /tmp/new.txt gives /tmp. A bare name resolves against the
    // current directory, not DossierInitial.
    if (chemin.absoluteDir().exists()) return chemin.absolutePath();
  }
  return DossierInitial;
}

void TBoiteNomFichier::Parcourir() {
  QFileDialog dialogue(this);
  PreparerDialogueFichier(dialogue, DossierDialogue(), FileName());
  if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return;
  const QString choisi = dialogue.selectedFiles().constFirst();
  DossierInitial = QFileInfo(choisi).absolutePath();
  LigneEdition->setText(QDir::toNativeSeparators(choisi));
}
