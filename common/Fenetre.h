// What the two program windows share: their look, and the anchors that keep
// each control's distances to the window edges it names when the window is
// resized (Qt lays out by hand here, with the designed positions and sizes).
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace rzq {

// Caption, the desktop's default sans-serif font at 8 points, and the
// button-face colour as background.
void PreparerFenetre(QWidget& fenetre, const QString& titre);

class TAncrages {
 public:
  // Window edges a control keeps its distance from.
  enum Ancre { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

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
