/*
 * Gives windows their common look, sets up the application's name, icon and language, and computes
 * window and control geometry. Placement works on the outer frame: the client size is grown by the
 * frame's margins, fitted to the screen, then shrunk back to size the client area. Anchored
 * controls are laid out again from their designed rectangles at each resize.
 */
#include "Fenetre.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "BoiteErreur.h"
#include "FormeRefusee.h"

namespace rzq {

void PreparerFenetre(QWidget& fenetre, const QString& titre) {
  fenetre.setWindowTitle(titre);
  QFont police(QString::fromLatin1(kPolice), kTaillePolice);
  // Guides Qt to a sans-serif substitute when the named family isn't installed.
  police.setStyleHint(QFont::SansSerif);
  fenetre.setFont(police);
  QPalette palette = fenetre.palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  fenetre.setPalette(palette);
  fenetre.setAutoFillBackground(true);
}

bool Franciser(QCoreApplication& application) {
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  // installTranslator doesn't take ownership, so the application, as parent, keeps the translator
  // alive and destroys it. The French default locale stays set even when loading fails.
  auto* traducteur = new QTranslator(&application);
  if (!traducteur->load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete traducteur;
    return false;
  }
  return QCoreApplication::installTranslator(traducteur);
}

void PreparerApplication(QApplication& application, const QString& nom, const QString& icone) {
  QApplication::setApplicationName(nom);
  QApplication::setWindowIcon(QIcon(icone));
  Franciser(application);
}

bool FormeNoyauAcceptee(const QString& titre) {
  const std::string refus = FormeNoyauRefusee();
  if (refus.empty()) return true;
  MontrerErreur(nullptr, titre, QString::fromStdString(refus));
  return false;
}

// The size is reduced first, which keeps each clamp's lower bound at or below its upper one.
// QRect's right() is left + width - 1, hence the + 1: on a screen 1920 wide starting at 0, a frame
// 500 wide wanted at 1600 lands at 1919 + 1 - 500 = 1420.
QRect PlacementDansEcran(QRect voulu, QRect disponible) {
  const QSize taille = voulu.size().boundedTo(disponible.size());
  const int x =
      std::clamp(voulu.left(), disponible.left(), disponible.right() + 1 - taille.width());
  const int y =
      std::clamp(voulu.top(), disponible.top(), disponible.bottom() + 1 - taille.height());
  return {QPoint(x, y), taille};
}

namespace {

// The margins of the window's frame: the window system's once it has drawn
// it, else a title bar in the application's bold font and thin borders.
QMargins MargesCadre(const QWidget& fenetre) {
  // windowHandle is null until the native window exists, and null margins mean that no frame is
  // known yet.
  if (const QWindow* w = fenetre.windowHandle(); w != nullptr && !w->frameMargins().isNull())
    return w->frameMargins();
  QFont police = QApplication::font();
  police.setBold(true);
  const int bord = 4;
  return {bord, QFontMetrics(police).height() + 12, bord, bord};
}

}  // namespace

void PlacerDansEcran(QWidget& fenetre, QPoint position, QSize client) {
  const QScreen* ecran = QGuiApplication::screenAt(position);
  // No screen contains the position, for instance when it lies beyond the desktop.
  if (ecran == nullptr) ecran = fenetre.screen();
  const QMargins marges = MargesCadre(fenetre);
  const QRect place =
      PlacementDansEcran(QRect(position, client.grownBy(marges)), ecran->availableGeometry());
  // With margins of 27 above and 4 below, a client height of 600 makes a frame of 631; if 600 are
  // available, the client gets 569.
  const QSize taille = place.size().shrunkBy(marges);
  // Set before resize, which an earlier, larger minimum would otherwise limit.
  fenetre.setMinimumSize(taille.boundedTo(client));
  fenetre.resize(taille);
  fenetre.move(place.topLeft());
}

void TAncrages::Placer(QWidget* controle, const QRect& cadre, int ancres) {
  controle->setGeometry(cadre);
  Ancrages.push_back({controle, cadre, ancres});
}

void TAncrages::Ajuster(QSize client) const {
  // Measured from the designed size, not the previous one, so repeated resizes add up no error.
  const int dx = client.width() - ClientConception.width();
  const int dy = client.height() - ClientConception.height();
  for (const TAncrage& a : Ancrages) {
    QRect cadre = a.Cadre;
    // With dx = 100, a control at 10 and 80 wide moves to 110 if anchored right only, or becomes
    // 180 wide if anchored on both sides; without akRight it stays put. The vertical case works
    // alike.
    if (a.Ancres & akRight) {
      if (a.Ancres & akLeft) {
        // A client area much smaller than designed would make the width negative, so it stops at
        // 0.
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
