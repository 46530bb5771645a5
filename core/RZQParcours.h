// The walks of a grid as whole permutations of its cells.
//
// A walk descriptor (RZQPermutations) swaps pairs of cells one after the
// other; which cells end where depends on the descriptor only, never on what
// the cells hold. TParcoursCompose is that net effect for one descriptor, so
// that a vector loop applies a walk as one byte permutation of the 256 cells
// and one of the inverse index instead of a chain of dependent swaps.
// Derived from the walk table, so key material: TTableParcours wipes itself.
#pragma once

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

}  // namespace rzq
