/*
 * Turns counts, seconds and shares into short French text. Local helpers print the numbers; the
 * public functions choose the unit and the rounding, and FormaterBilan and FormaterAvancement join
 * the others' results. An empty string from FormaterDebit or FormaterReste means there is nothing
 * to show, and its dash is left out with it.
 */
#include "Mesures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace rzq {

namespace {

// value with one decimal and a decimal comma.
std::string UneDecimale(double valeur) {
  char texte[48];
  std::snprintf(texte, sizeof texte, "%.1f", valeur);
  std::string resultat(texte);
  // In a locale whose decimal point is already a comma, this finds nothing to replace and the text
  // is still right.
  std::replace(resultat.begin(), resultat.end(), '.', ',');
  return resultat;
}

std::string Entier(long long valeur, const char* format = "%lld") {
  char texte[32];
  std::snprintf(texte, sizeof texte, format, valeur);
  return texte;
}

// quantite bytes (or bytes per second) in the unit that keeps the figure, as
// shown, under a thousand; suffixe follows the unit ("/s").
std::string AvecUnite(double quantite, const char* suffixe) {
  // llround would turn 999.5 into 1000, so that value goes on to the next unit and reads 1,0 ko.
  if (quantite < 999.5) {
    const long long entier = std::llround(std::max(quantite, 0.0));
    return Entier(entier) + (entier < 2 ? " octet" : " octets") + suffixe;
  }
  constexpr std::array<const char*, 3> kUnites = {" ko", " Mo", " Go"};
  double valeur = quantite;
  for (std::size_t i = 0; i < kUnites.size(); ++i) {
    valeur /= 1000.0;
    // Rounded to one decimal, 999.96 would read 1000,0: the next unit then.
    if (valeur < 999.95 || i + 1 == kUnites.size())
      return UneDecimale(valeur) + kUnites[i] + suffixe;
  }
  return {};  // not reached
}

}  // namespace

std::string FormaterPourcentage(double part) {
  // NaN is replaced first: clamp would pass it through, and converting it to an integer is
  // undefined.
  const double borne = std::clamp(std::isnan(part) ? 0.0 : part, 0.0, 1.0);
  return Entier(static_cast<long long>(std::floor(borne * 100.0))) + " %";
}

std::string FormaterVolume(std::uint64_t octets) {
  return AvecUnite(static_cast<double>(octets), "");
}

std::string FormaterDebit(std::uint64_t octets, double secondes) {
  // The negated >= refuses a NaN duration too.
  if (octets == 0 || !(secondes >= kDureeMesurable)) return {};
  return AvecUnite(static_cast<double>(octets) / secondes, "/s");
}

std::string FormaterDuree(double secondes) {
  const double s = std::max(secondes, 0.0);
  const long long millisecondes = std::llround(s * 1000.0);
  if (millisecondes < 1) return "moins d'1 ms";
  if (millisecondes < 1000) return Entier(millisecondes) + " ms";
  // From 59.95 one decimal could read 60,0 s; 59.97 goes on instead, rounds to 60 and reads 1 min
  // 00 s.
  if (s < 59.95) return UneDecimale(s) + " s";
  const auto entieres = static_cast<long long>(std::llround(s));
  if (entieres < 3600) {
    return Entier(entieres / 60) + " min " + Entier(entieres % 60, "%02lld") + " s";
  }
  // Rounded to the nearest minute before the hours are split off, so the minutes cannot read 60:
  // 7175 s makes 120 minutes, 2 h 00 min.
  const long long minutes = (entieres + 30) / 60;
  return Entier(minutes / 60) + " h " + Entier(minutes % 60, "%02lld") + " min";
}

std::string FormaterBilan(std::uint64_t octets, double secondes) {
  const std::string debit = FormaterDebit(octets, secondes);
  return FormaterVolume(octets) + " en " + FormaterDuree(secondes) +
         (debit.empty() ? "" : " - " + debit);
}

std::string FormaterReste(double part, double secondes) {
  if (!(part > 0.0 && part < 1.0 && secondes >= 0.1)) return {};
  // A quarter done in 6 s leaves 18 s. Rounding up keeps an unfinished run from reading 0 s.
  const double reste = std::ceil(secondes * (1.0 - part) / part);
  return " - reste " + (reste < 60.0 ? Entier(std::llround(reste)) + " s" : FormaterDuree(reste));
}

std::string FormaterAvancement(double part, std::uint64_t octets, double secondes) {
  const std::string debit = FormaterDebit(octets, secondes);
  return FormaterPourcentage(part) + (debit.empty() ? "" : " - " + debit) +
         FormaterReste(part, secondes);
}

}  // namespace rzq
