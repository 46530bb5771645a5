// The exact soundness check of a grid, as each form of the kernel compiles it.
//
// A grid is sound when its cells hold a permutation of 0..255 and its inverse
// index (value -> cell) names, for every value, a cell that holds it. Both hold
// exactly when cellules[index[v]] == v for every v: the 256 values then each
// stand in some cell, so the 256 cells hold each value once and the index is
// their inverse. A stray write into either array makes some v fail. The check
// trusts neither array: it reads both whole and decides from their contents.
//
// Each form of the kernel (RZQNoyau.h) carries its own compiled check, which
// gives the same answer on every input: TRZQGrille::Verifier and the kernel's
// secure loops use the check of the form in use.
#pragma once

#include <cstdint>

namespace rzq {

// True when cellules[index[v]] == v for every v in 0..255.
using TControleGrille = bool (*)(const uint8_t* cellules, const uint8_t* index);

}  // namespace rzq
