/*
 * Fills a 256-byte table with the identity, shuffles it by swaps alone, and copies, compares or
 * wipes it whole.
 */
#include "RZQEchange.h"

#include <cstring>
#include <utility>

#include "RZQTools.h"

namespace rzq {

TRZQEchange::TRZQEchange() {
  // Must come first: Melanger only swaps entries, so the table stays a permutation only if it
  // starts as one.
  Initialiser();
  Melanger();
}

TRZQEchange::~TRZQEchange() {
  Effacer(Table, sizeof Table);
}

void TRZQEchange::Initialiser() {
  for (int i = 0; i < 256; ++i) Table[i] = static_cast<uint8_t>(i);
}

void TRZQEchange::Melanger() {
  MelangerParEchanges([this](uint8_t a, uint8_t b) { std::swap(Table[a], Table[b]); });
}

void TRZQEchange::Copier(const TRZQEchange& source) {
  // Overwrites the shuffle drawn at construction, without a new draw.
  std::memcpy(Table, source.Table, sizeof Table);
}

bool TRZQEchange::Comparer(const TRZQEchange& autre) const {
  return std::memcmp(Table, autre.Table, sizeof Table) == 0;
}

}  // namespace rzq
