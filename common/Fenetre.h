// What the two program windows share: their look, and the anchors that keep
// each control's distances to the window edges it names when the window is
// resized (Qt lays out by hand here, with the designed positions and sizes).
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QApplication;
class QCoreApplication;
class QWidget;

namespace rzq {

// The windows' font: DejaVu Sans Condensed (Debian's fonts-dejavu-extra) at 7
// points, with which every caption fits its control's designed size.
inline constexpr const char* kPolice = "DejaVu Sans Condensed";
inline constexpr int kTaillePolice = 7;

// Caption, the windows' font, and the button-face colour as background.
void PreparerFenetre(QWidget& fenetre, const QString& titre);

// French whatever the system's locale: Qt's own texts (dialogs, standard
// buttons, messages), from the translations installed with Qt, and the
// figures, dates and sizes that Qt writes through the default locale. Returns
// false when the texts cannot be loaded; the program then goes on with Qt's
// English texts.
bool Franciser(QCoreApplication& application);

// What a program sets up once its application object exists, before any
// window or box: its name, its icon (every window and box of it shows it,
// the boxes shown before its window too) and French (Franciser).
void PreparerApplication(QApplication& application, const QString& nom, const QString& icone);

// The place of a window's frame, voulu, moved within disponible (a screen's
// available area), and made smaller if it is larger than disponible.
QRect PlacementDansEcran(QRect voulu, QRect disponible);
// Gives a window whose client area is designed to be client its size and
// place: its frame at position, within the available area of the screen it
// opens on, the window (and its least size) made smaller than client when
// that screen is too small for it. The frame's margins are the window
// system's once it has drawn the frame, an estimate before.
void PlacerDansEcran(QWidget& fenetre, QPoint position, QSize client);

// Picks the stream kernel's form before the window opens, as every program
// does at its start. A form that RZQ_FORM names and that is unknown or that
// this processor cannot run is shown in an error box titled titre, in rzq's
// words (FormeNoyauRefusee: the value escaped); the program then ends with
// status 2 (returns false), never falling back to another form.
bool FormeNoyauAcceptee(const QString& titre);

class TAncrages {
 public:
  // Window edges a control keeps its distance from.
  enum TAncre { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

  // clientConception: the client area's designed size.
  explicit TAncrages(QSize clientConception) : ClientConception(clientConception) {}

  // Sets the control's designed geometry and remembers its anchors.
  void Placer(QWidget* controle, const QRect& cadre, int ancres);
  // Lays the controls out again for the client area's new size: anchored on
  // both sides a control stretches, on the far side only it moves.
  void Ajuster(QSize client) const;

 private:
  struct TAncrage {
    QWidget* Controle;
    QRect Cadre;  // at the designed client size
    int Ancres;
  };
  QSize ClientConception;
  std::vector<TAncrage> Ancrages;
};

}  // namespace rzq
