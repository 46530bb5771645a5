// The walks of a grid: applied swap by swap, and as whole permutations of its
// cells.
//
// A walk descriptor (RZQPermutations) swaps pairs of cells one after the
// other; which cells end where depends on the descriptor only, never on what
// the cells hold. TParcoursCompose is that net effect for one descriptor, so
// that a vector loop applies a walk as one byte permutation of the 256 cells
// and one of the inverse index instead of a chain of dependent swaps;
// TParcoursCouples is the same chain as a table of 16 swaps, for the scalar
// loops, which run the walk's own number of them. Derived from the walk
// table, so key material: both tables wipe themselves. The evolution's rule
// (EvoluerGrille) is written here once, for every representation of a grid.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RZQPermutations.h"
#include "RZQTamponSecret.h"

namespace rzq {

// First cell and stride of a segment: step i is at Debut + i * Pas, that is
// cell Rang * 16 + Debut + i along a row (Sens 0) and (Debut + i) * 16 + Rang
// down a column (Sens 1). Computed without a branch on Sens: the walk
// descriptors are random, so such a branch would be mispredicted half the
// time.
struct TPas {
  unsigned Debut, Pas;
};
inline TPas PasDuSegment(const TSegment& s) {
  const unsigned masque = 0u - s.Sens;  // all ones down a column
  const unsigned croise = (s.Rang ^ s.Debut) & masque;
  return {(s.Rang ^ croise) * 16 + (s.Debut ^ croise), 1 + 15 * unsigned{s.Sens}};
}

// A lambda's body inlined into its caller, as the loops' other steps are
// (gnu::always_inline before a lambda does not reach its call operator).
#define RZQ_EN_LIGNE __attribute__((always_inline))

// The evolution of a grid with a plain byte standing in cell p: cells p and e
// (the byte's exchange) exchanged, then the byte's walk. The one rule of
// every representation of a grid, which supplies the two steps:
// grille.Echanger(p, e) makes the exchange and gives what the walk needs of
// it, grille.Parcourir(echange, parcours) applies the walk after it. In
// memory (TEchangeCellules: the grid itself, the kernel's scalar loops) the
// exchange is the swap, made at once, whose functor also makes the walk's
// swaps; in vector registers (noyau/RZQVecteur512.h) it is the transposition
// that the walk's two permutations take up.
template <typename TGrille, typename TCellule, typename TParcours>
[[gnu::always_inline]] inline void EvoluerGrille(TGrille& grille, const TCellule& p,
                                                 const TCellule& e, const TParcours& parcours) {
  grille.Parcourir(grille.Echanger(p, e), parcours);
}

// The swap of cells a and b of a grid's cells, keeping their inverse index:
// the one swap of the grid (TRZQGrille) and of the kernel's scalar loops.
// The cells and the index are restrict: nothing else that the caller reads
// or writes lies in them, so that its own state stays in registers across
// their byte stores. Left to the inliner (which always takes it): forced,
// the scalar loops' swaps come out in another order, 5 % slower here.
struct TEchangeCellules {
  uint8_t* __restrict Grille;
  uint8_t* __restrict Index;
  void operator()(std::size_t a, std::size_t b) const {
    const uint8_t va = Grille[a], vb = Grille[b];
    Grille[a] = vb;
    Grille[b] = va;
    Index[vb] = static_cast<uint8_t>(a);
    Index[va] = static_cast<uint8_t>(b);
  }

  // The grid in memory as EvoluerGrille takes it: the exchange swapped at
  // once, then parcourir(echanger) calls echanger(x, y) for each of the
  // walk's swaps in order.
  [[gnu::always_inline]] const TEchangeCellules& Echanger(std::size_t p, std::size_t e) const {
    (*this)(p, e);
    return *this;
  }
  template <typename TParcourir>
  [[gnu::always_inline]] void Parcourir(const TEchangeCellules& echanger,
                                        const TParcourir& parcourir) const {
    parcourir(echanger);
  }
};

// The evolution of a grid held in memory (EvoluerGrille), the walk applied
// by parcourir(echanger): TRZQGrille::Evoluer walks the descriptor
// (Parcourir), the kernel's scalar loops their table of swaps.
template <typename TParcourir>
[[gnu::always_inline]] inline void EvoluerCellules(uint8_t* __restrict grille,
                                                   uint8_t* __restrict index, std::size_t p,
                                                   std::size_t e, TParcourir parcourir) {
  const TEchangeCellules cellules{grille, index};
  EvoluerGrille(cellules, p, e, parcourir);
}

// Walk descriptor d as its chain of swaps, in order: echanger(x, y) for each
// pair of cells.
template <typename TEchanger>
[[gnu::always_inline]] inline void Parcourir(const TPermutation& d, TEchanger echanger) {
  // A copy of the descriptor: the swaps' writes cannot alias it.
  const TPermutation copie = d;
  const TPas s1 = PasDuSegment(copie.Segment1), s2 = PasDuSegment(copie.Segment2);
  for (unsigned i = 0; i < copie.Longueur; ++i) {
    echanger(static_cast<uint8_t>(s1.Debut + i * s1.Pas),
             static_cast<uint8_t>(s2.Debut + i * s2.Pas));
  }
}

// One walk applied to a grid G gives the grid G' with G'[p] = G[Source[p]];
// the value that stood in cell q then stands in Destination[q].
struct alignas(64) TParcoursCompose {
  uint8_t Source[256];
  uint8_t Destination[256];
};

// The 256 composed walks of a walk table, indexed by plain byte.
using TTableParcours = TVecteurSecret<TParcoursCompose>;

// Fills table (resized to 256) from the walk table.
void ComposerParcours(const TRZQPermutations& permutations, TTableParcours& table);

// One walk as 16 swaps, for the scalar loops: swap i exchanges cells X[i] and
// Y[i]. The walk's own Longueur swaps come first, and the scalar kernel's
// loops run those only (RZQPasScalaire.h). Each swap past them names one
// cell twice, a different cell each time, and so would change nothing on a
// sound grid (the cell gets its value back, the index its entry).
struct TParcoursCouples {
  uint8_t X[16];
  uint8_t Y[16];
};

// The 256 walks of a walk table as swaps, indexed by plain byte.
using TTableCouples = TVecteurSecret<TParcoursCouples>;

// Fills table (resized to 256) from the walk table.
void ApparierParcours(const TRZQPermutations& permutations, TTableCouples& table);

}  // namespace rzq
