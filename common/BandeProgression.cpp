#include "BandeProgression.h"

#include <cmath>

#include "Mesures.h"

namespace rzq {

namespace {
constexpr int kIntervalleMs = 100;
constexpr int kMarge = 8;
}  // namespace

TBandeProgression::TBandeProgression(const TProgression& progression, QWidget* parent)
    : QProgressBar(parent), Suivi(progression) {
  setRange(0, kPas);
  setValue(0);
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  setFormat(QString());
  setFocusPolicy(Qt::NoFocus);
  Minuteur.setInterval(kIntervalleMs);
  connect(&Minuteur, &QTimer::timeout, this, &TBandeProgression::Actualiser);
}

void TBandeProgression::Demarrer() {
  setValue(0);
  setFormat(QString::fromStdString(FormaterPourcentage(0.0)));
  Minuteur.start();
}

void TBandeProgression::Terminer(double secondes) {
  Minuteur.stop();
  setValue(static_cast<int>(std::floor(Suivi.Part() * kPas)));
  setFormat(QString::fromStdString(FormaterBilan(Suivi.UnitesFaites(), secondes)));
}

void TBandeProgression::Actualiser() {
  const double part = Suivi.Part();
  setValue(static_cast<int>(std::floor(part * kPas)));
  setFormat(
      QString::fromStdString(FormaterAvancement(part, Suivi.UnitesFaites(), Suivi.Secondes())));
}

QRect TBandeProgression::Cadre(QSize fenetre) {
  const QSize client = ClientControles(fenetre);
  return {kMarge, client.height() + 1, fenetre.width() - 2 * kMarge, kHauteur - 5};
}

}  // namespace rzq
