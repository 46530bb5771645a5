// TBandeProgression: the slim strip below a window's controls that shows how
// far its run has gone. While the run works it reads the run's TProgression
// ten times a second (share done, throughput, time left); once the run has
// ended it shows the volume, the duration and the throughput. It writes
// nothing to the log. User-interface thread only.
#pragma once

#include <QProgressBar>
#include <QRect>
#include <QSize>
#include <QTimer>

#include "RZQProgression.h"

namespace rzq {

class TBandeProgression : public QProgressBar {
  Q_OBJECT

 public:
  // The window grows by this height to make room for the strip.
  static constexpr int kHauteur = 20;
  // Steps of the strip: a tenth of a percent each.
  static constexpr int kPas = 1000;

  TBandeProgression(const TProgression& progression, QWidget* parent);

  // A run starts: the strip follows it.
  void Demarrer();
  // The run has ended after secondes: the strip shows what it did.
  void Terminer(double secondes);

  // The strip's place in a window whose client area is fenetre: below the
  // area of the controls, with the controls' margin at each side.
  static QRect Cadre(QSize fenetre);
  // The client area that the controls use in a window of that size.
  static QSize ClientControles(QSize fenetre) { return fenetre - QSize(0, kHauteur); }

 private:
  void Actualiser();

  const TProgression& Suivi;
  QTimer Minuteur;
};

}  // namespace rzq
