#include "Mesures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rzq {

namespace {

// value with one decimal and a decimal comma.
std::string UneDecimale(double valeur) {
  char texte[48];
  std::snprintf(texte, sizeof texte, "%.1f", valeur);
  std::string resultat(texte);
  std::replace(resultat.begin(), resultat.end(), '.', ',');
  return resultat;
}

std::string Entier(long long valeur, const char* format = "%lld") {
  char texte[32];
  std::snprintf(texte, sizeof texte, format, valeur);
  return texte;
}

constexpr double kMega = 1e6;

}  // namespace

std::string FormaterPourcentage(double part) {
  const double borne = std::clamp(std::isnan(part) ? 0.0 : part, 0.0, 1.0);
  return Entier(static_cast<long long>(std::floor(borne * 100.0))) + " %";
}

std::string FormaterVolume(std::uint64_t octets) {
  return UneDecimale(static_cast<double>(octets) / kMega) + " Mo";
}

std::string FormaterDebit(std::uint64_t octets, double secondes) {
  return UneDecimale(static_cast<double>(octets) / kMega / std::max(secondes, 1e-3)) + " Mo/s";
}

std::string FormaterDuree(double secondes) {
  const double s = std::max(secondes, 0.0);
  if (s < 59.95) return UneDecimale(s) + " s";
  const auto entieres = static_cast<long long>(std::llround(s));
  if (entieres < 3600) {
    return Entier(entieres / 60) + " min " + Entier(entieres % 60, "%02lld") + " s";
  }
  const long long minutes = (entieres + 30) / 60;
  return Entier(minutes / 60) + " h " + Entier(minutes % 60, "%02lld") + " min";
}

std::string FormaterBilan(std::uint64_t octets, double secondes) {
  return FormaterVolume(octets) + " en " + FormaterDuree(secondes) + " - " +
         FormaterDebit(octets, secondes);
}

std::string FormaterReste(double part, double secondes) {
  if (!(part > 0.0 && part < 1.0 && secondes >= 0.1)) return {};
  const double reste = std::ceil(secondes * (1.0 - part) / part);
  return " - reste " + (reste < 60.0 ? Entier(std::llround(reste)) + " s" : FormaterDuree(reste));
}

std::string FormaterAvancement(double part, std::uint64_t octets, double secondes) {
  return FormaterPourcentage(part) + " - " + FormaterDebit(octets, secondes) +
         FormaterReste(part, secondes);
}

}  // namespace rzq
