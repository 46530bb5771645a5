// The per-byte evolution of a sound grid, in plain C++, for the kernel's
// loops that hold the grid in memory.
#pragma once

#include <cstdint>

#include "RZQNoyau.h"

namespace rzq::formes {

// Evoluer on a sound grid with plain byte b standing in cell p: the exchange
// step, then b's walk.
inline void Evoluer(const TEtatNoyau& etat, uint8_t b, uint8_t p) {
  uint8_t* const grille = etat.Grille;
  uint8_t* const index = etat.Index;
  EchangerCellules(grille, index, p, etat.Echange[b]);
  Parcourir(etat.Permutations[b],
            [grille, index](uint8_t x, uint8_t y) { EchangerCellules(grille, index, x, y); });
}

}  // namespace rzq::formes
