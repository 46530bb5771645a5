/*
 * Draws a run's progress as a bar with text, according to a current state. Demarrer resets the bar
 * and starts a timer whose ticks redraw it from the shared TProgression; Terminer stops the timer,
 * records the end state and the duration, and draws once more. The strip refers to the progression
 * without owning it, so the progression must outlive it.
 */
#include "BandeProgression.h"

#include <cmath>
#include <string>

#include "Mesures.h"

namespace rzq {

namespace {
constexpr int kIntervalleMs = 100;
constexpr int kMarge = 8;
}  // namespace

TBandeProgression::TBandeProgression(const TProgression& progression, QWidget* parent)
    : QProgressBar(parent), Suivi(progression) {
  setRange(0, kPas);
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  setFocusPolicy(Qt::NoFocus);
  Minuteur.setInterval(kIntervalleMs);
  connect(&Minuteur, &QTimer::timeout, this, &TBandeProgression::Afficher);
  Afficher();
}

void TBandeProgression::Demarrer() {
  // The progression still holds the last run's figures until this one states
  // its work: the strip starts from nothing.
  EtatCourant = TEtat::EnCours;
  setValue(0);
  setFormat(QString::fromStdString(FormaterPourcentage(0.0)));
  Minuteur.start();
}

void TBandeProgression::Terminer(TEtat fin, double secondes) {
  Minuteur.stop();
  EtatCourant = fin;
  Duree = secondes;
  Afficher();
}

void TBandeProgression::Afficher() {
  const double part = EtatCourant == TEtat::Repos  ? 0.0
                      : EtatCourant == TEtat::Fini ? 1.0  // all done, even of nothing
                                                   : Suivi.Part();
  std::string texte;
  switch (EtatCourant) {
    case TEtat::Repos:
      break;
    case TEtat::EnCours:
      texte = FormaterAvancement(part, Suivi.UnitesFaites(), Suivi.Secondes());
      break;
    case TEtat::Fini:
      texte = FormaterBilan(Suivi.UnitesFaites(), Duree);
      break;
    case TEtat::Erreur:
      texte = "Erreur après " + FormaterDuree(Duree);
      break;
    case TEtat::Interrompu:
      texte = "Interrompu après " + FormaterDuree(Duree);
      break;
  }
  // Rounded down, so the bar is full only once the share reaches 1: 0.9996 gives 999 of 1000.
  setValue(static_cast<int>(std::floor(part * kPas)));
  setFormat(QString::fromStdString(texte));
}

QRect TBandeProgression::Cadre(QSize fenetre) {
  const QSize client = ClientControles(fenetre);
  // A 400 by 300 window gives x 8, y 281, width 384, height 15: one row stays free above and four
  // below.
  return {kMarge, client.height() + 1, fenetre.width() - 2 * kMarge, kHauteur - 5};
}

}  // namespace rzq
