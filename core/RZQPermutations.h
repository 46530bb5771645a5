// TRZQPermutations: the walk table of a grid. For every plain byte value one
// descriptor names two straight runs of cells of equal length (4 to 16) whose
// cells Evoluer swaps pairwise. Drawn once at creation (1792 draws); owned by
// TRZQGrille; key material, wiped on destruction.
#pragma once

#include <cstdint>

#include "RZQCrochetTest.h"

namespace rzq {

// One run of cells: along a row (Sens 0) or a column (Sens 1).
struct TSegment {
  uint8_t Sens;   // 0: along row Rang; 1: along column Rang
  uint8_t Rang;   // 0..15
  uint8_t Debut;  // first column (Sens 0) or row (Sens 1); Debut + Longueur <= 16
};

// One walk descriptor, 7 bytes in this stored order.
struct TPermutation {
  TSegment Segment1;
  TSegment Segment2;
  uint8_t Longueur;  // 4..16
};
static_assert(sizeof(TSegment) == 3 && sizeof(TPermutation) == 7,
              "descriptors are stored back to back, 7 bytes each");

class TRZQPermutations {
 public:
  TRZQPermutations();  // Generer
  ~TRZQPermutations();
  TRZQPermutations(const TRZQPermutations&) = delete;
  TRZQPermutations& operator=(const TRZQPermutations&) = delete;

  // Draws the 256 descriptors, 7 draws each in the order Longueur, then Debut,
  // Sens, Rang for each segment.
  void Generer();
  const TPermutation& Lire(uint8_t index) const { return Table[index]; }
  void Copier(const TRZQPermutations& source);
  bool Comparer(const TRZQPermutations& autre) const;

 private:
  friend struct TAccesTest<TRZQPermutations>;  // tests write descriptors (RZQCrochetTest.h)
  TPermutation Table[256];
};

}  // namespace rzq
