#include "BoiteErreur.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace rzq {

namespace {

// The share of the screen's width that a line of text may take.
constexpr double kPartEcranTexte = 2.0 / 3.0;

// Sets the box's least width from its title and its text; Qt's own sizing
// (at show) then wraps the text at the width left to it.
void Elargir(QMessageBox& boite) {
  auto* grille = qobject_cast<QGridLayout*>(boite.layout());
  auto* etiquette = boite.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (grille == nullptr || etiquette == nullptr) return;  // another Qt: its own sizing
  const QFontMetrics mesure = etiquette->fontMetrics();
  const QString texte = boite.text();
  const int ligne = mesure.horizontalAdvance(texte);
  int mot = 0;
  for (const QString& m : texte.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    mot = std::max(mot, mesure.horizontalAdvance(m));
  // What the box holds beside the text: its margins, the icon and the gap.
  etiquette->setWordWrap(false);
  grille->activate();
  const int autour = std::max(0, grille->totalMinimumSize().width() - ligne);
  const QScreen* ecran = boite.screen();
  const int disponible = ecran != nullptr ? ecran->availableGeometry().width() : 1024;
  // Qt's own bound, beyond which it would break the words anywhere.
  const int limite = disponible <= 1024 ? disponible : std::min(disponible - 480, 1000);
  const int borne =
      std::max(mot, std::min(static_cast<int>(disponible * kPartEcranTexte), limite) - autour);
  // One line if it fits, else as few lines as fit, of even length (a line
  // may end up to a word short of that length).
  const int lignes = std::max(1, static_cast<int>(std::ceil(static_cast<double>(ligne) / borne)));
  const int largeurTexte = lignes == 1 ? ligne : std::min(borne, ligne / lignes + mot);
  const int largeur =
      std::min(std::max(autour + largeurTexte, LargeurBarreTitre(boite.windowTitle())), limite);
  const QMargins marges = grille->contentsMargins();
  grille->addItem(new QSpacerItem(largeur - marges.left() - marges.right(), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grille->rowCount(), 0, 1, grille->columnCount());
}

}  // namespace

int LargeurBarreTitre(const QString& titre) {
  QFont police = QApplication::font();
  police.setBold(true);
  const QFontMetrics mesure(police);
  // The icon and three buttons, each about as wide as the bar is high, and
  // the gaps around the title.
  const int case_ = mesure.height() + 8;
  return mesure.horizontalAdvance(titre) + 5 * case_;
}

std::unique_ptr<QMessageBox> BoiteErreur(QWidget* parent, const QString& titre,
                                         const QString& texte) {
  auto boite =
      std::make_unique<QMessageBox>(QMessageBox::Critical, titre, texte, QMessageBox::Ok, parent);
  boite->setTextFormat(Qt::PlainText);  // a file name is shown as it is
  boite->setWindowIcon(parent != nullptr ? parent->window()->windowIcon()
                                         : QApplication::windowIcon());
  Elargir(*boite);
  return boite;
}

void MontrerErreur(QWidget* parent, const QString& titre, const QString& texte) {
  BoiteErreur(parent, titre, texte)->exec();
}

}  // namespace rzq
