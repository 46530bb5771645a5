// The per-byte evolution of a sound grid, in plain C++, for the kernel's
// loops that hold the grid in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RZQNoyau.h"
#include "RZQParcours.h"

namespace rzq::formes {

// Evoluer on a sound grid: cells p and e exchanged, then the walk's 16 swaps,
// unrolled, with no branch. The cells and the index are restrict: nothing
// else that the calling loop reads or writes lies in them, so that its own
// state stays in registers across their byte stores.
[[gnu::always_inline]] inline void Evoluer(uint8_t* __restrict grille, uint8_t* __restrict index,
                                           std::size_t p, std::size_t e,
                                           const TParcoursCouples& parcours) {
  const auto echanger = [grille, index](std::size_t a, std::size_t b) {
    const uint8_t va = grille[a], vb = grille[b];
    grille[a] = vb;
    grille[b] = va;
    index[vb] = static_cast<uint8_t>(a);
    index[va] = static_cast<uint8_t>(b);
  };
  echanger(p, e);
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) echanger(parcours.X[i], parcours.Y[i]);
}

// The same with plain byte b standing in cell p of etat's grid.
[[gnu::always_inline]] inline void Evoluer(const TEtatNoyau& etat, uint8_t b, uint8_t p) {
  Evoluer(etat.Grille, etat.Index, p, etat.Echange[b], etat.Couples[b]);
}

}  // namespace rzq::formes
