#include "BoiteNomFichier.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TBoiteNomFichier::TBoiteNomFichier(QWidget* parent)
    : QWidget(parent), LigneEdition(new QLineEdit(this)), Bouton(new QToolButton(this)) {
  Bouton->setAutoRaise(false);  // a raised button, not a flat one
  Bouton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  Bouton->setFocusPolicy(Qt::NoFocus);
  setFocusProxy(LigneEdition);
  connect(Bouton, &QToolButton::clicked, this, &TBoiteNomFichier::Parcourir);
}

QString TBoiteNomFichier::FileName() const {
  const QString texte = LigneEdition->text();
  if (QFileInfo::exists(texte)) return texte;
  QString nom = texte.trimmed();
  if (nom.size() >= 2 && nom.startsWith('"') && nom.endsWith('"')) nom = nom.mid(1, nom.size() - 2);
  return nom;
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

void TBoiteNomFichier::Parcourir() {
  QFileDialog dialogue(this);
  dialogue.setFileMode(QFileDialog::ExistingFile);
  dialogue.setDirectory(DossierInitial);
  if (dialogue.exec() == QDialog::Accepted && !dialogue.selectedFiles().isEmpty())
    LigneEdition->setText(QDir::toNativeSeparators(dialogue.selectedFiles().constFirst()));
}
