// What every test of a log shares: splitting a text into lines and masking
// the elapsed times, which differ from run to run.
#pragma once

#include <string>
#include <vector>

namespace rzq::test {

using TLignes = std::vector<std::string>;

// The line a stopped run writes where it stood.
inline const std::string kArret = "Test interrompu à la demande de l'utilisateur";

// The text's lines, split at each line feed (no empty last line for a final
// line feed).
inline TLignes Decouper(const std::string& texte) {
  TLignes lignes;
  std::string::size_type debut = 0;
  while (debut < texte.size()) {
    auto fin = texte.find('\n', debut);
    if (fin == std::string::npos) fin = texte.size();
    lignes.push_back(texte.substr(debut, fin - debut));
    debut = fin + 1;
  }
  return lignes;
}

// Every "en 850ms" (or "en -3ms": ticks may wrap) becomes "en #ms".
inline std::string Masquer(std::string ligne) {
  const std::string avant = "en ";
  for (auto p = ligne.find(avant); p != std::string::npos; p = ligne.find(avant, p + 1)) {
    auto debut = p + avant.size();
    auto fin = debut;
    if (fin < ligne.size() && ligne[fin] == '-') ++fin;
    while (fin < ligne.size() && ligne[fin] >= '0' && ligne[fin] <= '9') ++fin;
    const bool chiffres = fin > debut && ligne[fin - 1] != '-';
    if (chiffres && ligne.compare(fin, 2, "ms") == 0) ligne.replace(debut, fin - debut, "#");
  }
  return ligne;
}

inline TLignes Masquer(const TLignes& lignes) {
  TLignes masquees;
  for (const auto& l : lignes) masquees.push_back(Masquer(l));
  return masquees;
}

}  // namespace rzq::test
