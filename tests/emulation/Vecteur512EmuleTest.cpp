// The vector form's building blocks (RZQVecteur512.h) run through the
// emulation, against their scalar definitions: the table look-ups, the
// exchange of two cell numbers, and the evolution checked after every step.
// The whole forms run through it in the kernel's own suites (Aides.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "noyau/RZQVecteur512.h"  // built with RZQ_AVX512_EMULE: on the emulation

namespace {

using namespace rzq::formes::emulee;
using Table = std::array<uint8_t, 256>;

Table Permutation(std::mt19937& alea) {
  Table t;
  std::iota(t.begin(), t.end(), 0);
  std::shuffle(t.begin(), t.end(), alea);
  return t;
}

Table Inverse(const Table& t) {
  Table r;
  for (int i = 0; i < 256; ++i) r[t[i]] = static_cast<uint8_t>(i);
  return r;
}

TTable EnRegistres(const Table& t) {
  return Charger(t.data());
}

Table EnMemoire(const TTable& t) {
  Table r;
  Stocker(t, r.data());
  return r;
}

TEST(Vecteur512Emule, LookUpGivesTheTableEntryOfEachByte) {
  std::mt19937 alea(1);
  Table valeurs;  // not a permutation: repeated and missing values
  for (int i = 0; i < 256; ++i) valeurs[i] = static_cast<uint8_t>((i * i + 7) >> 3);
  const TTable table = EnRegistres(valeurs);
  for (const Table& indices : {Permutation(alea), Inverse(Permutation(alea)), Table{}}) {
    for (int k = 0; k < 4; ++k) {
      const __m512i lus = Lire(table, _mm512_loadu_si512(indices.data() + 64 * k));
      uint8_t o[64];
      _mm512_storeu_si512(o, lus);
      for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(o[i], valeurs[indices[64 * k + i]]) << "index " << int{indices[64 * k + i]};
      }
    }
  }
  // Lire4: the four bytes of the index, low byte first, one from each quarter.
  const uint32_t quatre = 0x03FF8040u;
  const uint32_t attendu =
      valeurs[0x40] | valeurs[0x80] << 8 | valeurs[0xFF] << 16 | uint32_t{valeurs[0x03]} << 24;
  EXPECT_EQ(Lire4(table, quatre), attendu);
}

TEST(Vecteur512Emule, ExchangeSwapsTwoCellNumbers) {
  const __m512i v = _mm512_loadu_si512(kIdentite.data() + 64);  // 64 to 127
  struct Cas {
    uint8_t a, b;
  };
  for (const Cas c : {Cas{70, 120}, Cas{120, 70}, Cas{70, 70}, Cas{70, 5}, Cas{200, 5}}) {
    uint8_t o[64];
    _mm512_storeu_si512(o, Transposer(v, _mm512_set1_epi8(static_cast<char>(c.a)),
                                      _mm512_set1_epi8(static_cast<char>(c.b))));
    for (int i = 0; i < 64; ++i) {
      const int x = 64 + i;
      const int attendu = x == c.a ? c.b : x == c.b ? c.a : x;
      EXPECT_EQ(o[i], attendu) << int{c.a} << " <-> " << int{c.b} << " at " << x;
    }
  }
}

TEST(Vecteur512Emule, EvolutionIsTheExchangeThenTheComposedWalk) {
  std::mt19937 alea(3);
  std::vector<rzq::TParcoursCompose> parcours(256);
  for (rzq::TParcoursCompose& w : parcours) {
    const Table source = Permutation(alea);
    const Table destination = Inverse(source);
    std::copy(source.begin(), source.end(), w.Source);
    std::copy(destination.begin(), destination.end(), w.Destination);
  }
  const Table echange = Permutation(alea);
  Table cellules = Permutation(alea);
  Table index = Inverse(cellules);
  TGrilleRegistres g{EnRegistres(cellules), EnRegistres(index)};
  for (int pas = 0; pas < 300; ++pas) {
    const auto b = static_cast<uint8_t>(alea());
    const uint8_t pa = index[b], e = echange[b];
    auto t = [&](unsigned x) { return x == pa ? e : x == e ? pa : x; };
    const rzq::TParcoursCompose& w = parcours[b];
    Table c, i;
    for (int p = 0; p < 256; ++p) c[p] = cellules[t(w.Source[p])];
    for (int v = 0; v < 256; ++v) i[v] = w.Destination[t(index[v])];
    cellules = c;
    index = i;

    Evoluer(g, echange.data(), parcours.data(), b, _mm512_set1_epi8(static_cast<char>(pa)));
    ASSERT_EQ(EnMemoire(g.Cellules), cellules) << "step " << pas;
    ASSERT_EQ(EnMemoire(g.Index), index) << "step " << pas;
    ASSERT_TRUE(ControleRegistres(g)) << "step " << pas;
  }
}

}  // namespace
