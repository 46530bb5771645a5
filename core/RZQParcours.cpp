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
    const TPas s1 = PasDuSegment(d.Segment1), s2 = PasDuSegment(d.Segment2);
    for (unsigned i = 0; i < d.Longueur; ++i) {
      const auto x = static_cast<uint8_t>(s1.Debut + i * s1.Pas);
      const auto y = static_cast<uint8_t>(s2.Debut + i * s2.Pas);
      const uint8_t origine = parcours.Source[x];
      parcours.Source[x] = parcours.Source[y];
      parcours.Source[y] = origine;
    }
    for (int p = 0; p < 256; ++p)
      parcours.Destination[parcours.Source[p]] = static_cast<uint8_t>(p);
  }
}

}  // namespace rzq
