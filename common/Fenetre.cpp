#include "Fenetre.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPalette>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "noyau/RZQNoyau.h"

namespace rzq {

void PreparerFenetre(QWidget& fenetre, const QString& titre) {
  fenetre.setWindowTitle(titre);
  QFont police(QString::fromLatin1(kPolice), kTaillePolice);
  police.setStyleHint(QFont::SansSerif);
  fenetre.setFont(police);
  QPalette palette = fenetre.palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  fenetre.setPalette(palette);
  fenetre.setAutoFillBackground(true);
}

bool TraduireQt(QCoreApplication& application) {
  auto* traducteur = new QTranslator(&application);
  if (!traducteur->load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete traducteur;
    return false;
  }
  return QCoreApplication::installTranslator(traducteur);
}

bool FormeFluxAcceptee(const QString& titre) {
  try {
    FormeFluxEnUsage();
    return true;
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, titre, QString::fromUtf8(e.what()));
    return false;
  }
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
