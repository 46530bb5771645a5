#include "Fenetre.h"

#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace rzq {

void PreparerFenetre(QWidget& fenetre, const QString& titre) {
  fenetre.setWindowTitle(titre);
  QFont police = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  police.setStyleHint(QFont::SansSerif);
  police.setPointSize(8);
  fenetre.setFont(police);
  QPalette palette = fenetre.palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  fenetre.setPalette(palette);
  fenetre.setAutoFillBackground(true);
}

void TAncrages::Placer(QWidget* controle, const QRect& cadre, int ancres) {
  controle->setGeometry(cadre);
  Ancrages.push_back({controle, cadre, ancres});
}

void TAncrages::Ajuster(QSize client) const {
  const int dx = client.width() - ClientConception.width();
  const int dy = client.height() - ClientConception.height();
  for (const TAncrage& a : Ancrages) {
    QRect cadre = a.Cadre;
    if (a.Ancres & akRight) {
      if (a.Ancres & akLeft) {
        cadre.setWidth(std::max(0, cadre.width() + dx));
      } else {
        cadre.moveLeft(cadre.left() + dx);
      }
    }
    if (a.Ancres & akBottom) {
      if (a.Ancres & akTop) {
        cadre.setHeight(std::max(0, cadre.height() + dy));
      } else {
        cadre.moveTop(cadre.top() + dy);
      }
    }
    a.Controle->setGeometry(cadre);
  }
}

}  // namespace rzq
