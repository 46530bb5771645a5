// The exact soundness check of a grid, in several compiled forms.
//
// A grid is sound when its cells hold a permutation of 0..255 and its inverse
// index (value -> cell) names, for every value, a cell that holds it. Both hold
// exactly when cellules[index[v]] == v for every v: the 256 values then each
// stand in some cell, so the 256 cells hold each value once and the index is
// their inverse. A stray write into either array makes some v fail. The check
// trusts neither array: it reads both whole and decides from their contents.
//
// The forms give the same answer on every input; the fastest one that the
// processor runs is chosen once, at first use. Called by TRZQGrille::Verifier
// and by the portable stream kernel's secure loops (the vector form checks on
// its registers); the list is public so that tests run every form.
#pragma once

#include <cstdint>
#include <span>

namespace rzq {

// True when cellules[index[v]] == v for every v in 0..255.
using TControleGrille = bool (*)(const uint8_t* cellules, const uint8_t* index);

struct TFormeControle {
  const char* Nom;
  TControleGrille Controle;
  bool Disponible;  // the processor runs it
};

// Every compiled form, the portable one first.
std::span<const TFormeControle> FormesControle();

// The form in use: the last available one of the list.
TControleGrille ControleGrille();

}  // namespace rzq
