// Helpers shared by the self-test tests: the log of a run that passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Journaux.h"

namespace rzq::test {

inline const std::string kTirets(100, '-');
inline const std::string kEgaux(60, '=');

// The lines of one series in which everything passes, times masked.
inline TLignes SerieReussie(int i, int total, uint32_t n) {
  const std::string iterations = std::to_string(n);
  return {
      "Lancement du test " + std::to_string(i) + " sur " + std::to_string(total),
      kEgaux,
      "Création des objets et initialisation",
      "Contrôle des grilles de départ",
      kTirets,
      "Test 1: Chiffrage/Dechiffrage de " + iterations + " \"a\"",
      "Test 1: OK, les grilles sont en phase",
      kTirets,
      "Test 2: Chiffrage/Dechiffrage de " + iterations + " caractères aléatoires",
      "Test 2: OK, les grilles sont en phase",
      kTirets,
      "Test 3: Chiffrage/Dechiffrage du code ASCII",
      "Test 3: OK, les grilles sont en phase",
      kTirets,
      "Test 3: Chiffrage/Dechiffrage de Streams",
      "Test 3: OK, les flux sont identiques",
      "Test 3: OK, les grilles sont en phase",
      kTirets,
      "Terminé en #ms - Libération des objets",
      kEgaux,
  };
}

inline std::string Cloture(int reussies, int total) {
  return "Série de test(s) terminée en #ms - " + std::to_string(reussies) + "/" +
         std::to_string(total) + " réussi(s)";
}

// The whole log of a run of n series that all pass, times masked.
inline TLignes RunReussi(int series, uint32_t n) {
  TLignes lignes;
  for (int i = 1; i <= series; ++i) {
    const TLignes serie = SerieReussie(i, series, n);
    lignes.insert(lignes.end(), serie.begin(), serie.end());
  }
  lignes.push_back(Cloture(series, series));
  return lignes;
}

}  // namespace rzq::test
