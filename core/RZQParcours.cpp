#include "RZQParcours.h"

namespace rzq {

void ComposerParcours(const TRZQPermutations& permutations, TTableParcours& table) {
  table.resize(256);
  for (int b = 0; b < 256; ++b) {
    const TPermutation& d = permutations.Lire(static_cast<uint8_t>(b));
    TParcoursCompose& parcours = table[static_cast<std::size_t>(b)];
    // Follow the swaps on the cells' origins: Source[p] is the cell whose
    // content the walk has brought to p so far.
    for (int p = 0; p < 256; ++p) parcours.Source[p] = static_cast<uint8_t>(p);
    Parcourir(d, [&parcours](uint8_t x, uint8_t y) {
      const uint8_t origine = parcours.Source[x];
      parcours.Source[x] = parcours.Source[y];
      parcours.Source[y] = origine;
    });
    for (int p = 0; p < 256; ++p)
      parcours.Destination[parcours.Source[p]] = static_cast<uint8_t>(p);
  }
}

void ApparierParcours(const TRZQPermutations& permutations, TTableCouples& table) {
  table.resize(256);
  for (int b = 0; b < 256; ++b) {
    TParcoursCouples& couples = table[static_cast<std::size_t>(b)];
    // Past the walk, cell 17 * i: a different cell for each i, on the diagonal.
    for (int i = 0; i < 16; ++i) couples.X[i] = couples.Y[i] = static_cast<uint8_t>(17 * i);
    // A descriptor's Longueur is at most 16 (RZQPermutations.h); the bound
    // only keeps the writes inside the walk's 16 swaps.
    int i = 0;
    Parcourir(permutations.Lire(static_cast<uint8_t>(b)), [&couples, &i](uint8_t x, uint8_t y) {
      if (i == 16) return;
      couples.X[i] = x;
      couples.Y[i] = y;
      ++i;
    });
  }
}

}  // namespace rzq
