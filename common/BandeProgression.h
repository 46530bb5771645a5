// TBandeProgression: the slim strip below a window's controls that shows how
// far its run has gone. It shows one of its states: at rest (empty); a run
// under way, read from the run's TProgression ten times a second (share done,
// throughput, time left); a run done (a full bar, the volume the run reports,
// the duration and the throughput); a run ended by an error or stopped by the
// user (the bar where the run stood, "Erreur" or "Interrompu" and the
// duration). It writes nothing to the log. User-interface thread only.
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
  enum class TEtat { Repos, EnCours, Fini, Erreur, Interrompu };

  // The window grows by this height to make room for the strip.
  static constexpr int kHauteur = 20;
  // Steps of the strip: a tenth of a percent each.
  static constexpr int kPas = 1000;

  TBandeProgression(const TProgression& progression, QWidget* parent);

  // A run starts: the strip follows it.
  void Demarrer();
  // The run has ended in that state (Fini, Erreur or Interrompu) after
  // secondes.
  void Terminer(TEtat fin, double secondes);
  TEtat Etat() const { return EtatCourant; }

  // The strip's place in a window whose client area is fenetre: below the
  // area of the controls, with the controls' margin at each side.
  static QRect Cadre(QSize fenetre);
  // The client area that the controls use in a window of that size.
  static QSize ClientControles(QSize fenetre) { return fenetre - QSize(0, kHauteur); }

 private:
  // Shows the current state with the run's figures as they stand.
  void Afficher();

  const TProgression& Suivi;
  QTimer Minuteur;
  TEtat EtatCourant = TEtat::Repos;
  double Duree = 0.0;  // of the run that has ended
};

}  // namespace rzq
