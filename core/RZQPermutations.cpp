/*
 * Draws the walk table from the generator, then treats it as one flat block of bytes to copy,
 * compare and wipe.
 */
#include "RZQPermutations.h"

#include <cstring>

#include "RZQTools.h"

namespace rzq {

TRZQPermutations::TRZQPermutations() {
  Generer();
}

TRZQPermutations::~TRZQPermutations() {
  Effacer(Table, sizeof Table);
}

void TRZQPermutations::Generer() {
  for (TPermutation& d : Table) {
    // Drawn in the order Longueur, then Debut, Sens, Rang of each segment.
    d.Longueur = static_cast<uint8_t>(Hasard(13) + 4);
    for (TSegment* s : {&d.Segment1, &d.Segment2}) {
      // Longueur must be known first because it bounds Debut: length 16 leaves only 0, length 4
      // allows 0 to 12, so the run ends by 15.
      s->Debut = Hasard(static_cast<uint16_t>(17 - d.Longueur));
      s->Sens = Hasard(2);
      s->Rang = Hasard(16);
    }
  }
}

void TRZQPermutations::Copier(const TRZQPermutations& source) {
  std::memcpy(Table, source.Table, sizeof Table);
}

bool TRZQPermutations::Comparer(const TRZQPermutations& autre) const {
  return std::memcmp(Table, autre.Table, sizeof Table) == 0;
}

}  // namespace rzq
