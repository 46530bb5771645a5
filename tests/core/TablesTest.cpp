/*
 * Checks the two random tables, the 256-entry exchange and the 256 permutation descriptors,
 * against known draws. Their constructors draw from the generator that GenerateurCommun returns,
 * so each test seeds or scripts it before building a table. Reordering those steps changes the
 * expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Aides.h"
#include "RZQEchange.h"
#include "RZQPermutations.h"

namespace rzq {
namespace {

TEST(Echange, InitialiserIsTheIdentityAndCreateAPermutation) {
  GenerateurCommun().Ensemencer(1);
  TRZQEchange e;
  std::vector<bool> vu(256);
  // 256 inputs can mark all 256 slots only if no output repeats, which proves a permutation.
  for (int i = 0; i < 256; ++i) vu[e.Valeur(static_cast<uint8_t>(i))] = true;
  EXPECT_TRUE(std::all_of(vu.begin(), vu.end(), [](bool v) { return v; }));
  e.Initialiser();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(e.Valeur(static_cast<uint8_t>(i)), i);
}

TEST(Echange, MelangerRedrawsTheSecondIndexWhileItEqualsTheFirst) {
  // 3, 3, 7, tail must shuffle exactly as 3, 7, tail: the repeated 3 is redrawn.
  std::vector<uint32_t> avecRepetition = {3, 3, 7}, sansRepetition = {3, 7};
  for (uint32_t v = 0; v < 253; ++v) {
    avecRepetition.push_back(v * 2654435761u);
    sansRepetition.push_back(v * 2654435761u);
  }
  GenerateurCommun().Ensemencer(0);
  // Built before the scripts are set, so that construction uses none of the scripted draws;
  // Initialiser then gives both tables the same start.
  TRZQEchange a, b;
  test::Scripter(avecRepetition);
  a.Initialiser();
  a.Melanger();
  test::Scripter(sansRepetition);
  b.Initialiser();
  b.Melanger();
  EXPECT_TRUE(a.Comparer(b));
}

TEST(Echange, CopierThenComparer) {
  GenerateurCommun().Ensemencer(2);
  TRZQEchange a, b;
  EXPECT_FALSE(a.Comparer(b));
  // Kept to show that Copier leaves its source unchanged.
  std::vector<uint8_t> avant;
  for (int i = 0; i < 256; ++i) avant.push_back(b.Valeur(static_cast<uint8_t>(i)));
  a.Copier(b);
  EXPECT_TRUE(a.Comparer(b));
  EXPECT_TRUE(b.Comparer(a));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(b.Valeur(static_cast<uint8_t>(i)), avant[i]);
}

TEST(Permutations, WorkedExampleOfOneDescriptor) {
  // Draws are reduced modulo their range: length 20 % 13 + 4 = 11, leaving 17 - 11 = 6 starts.
  // Each segment then takes start, direction and rank: 11 % 6 = 5, 3 % 2 = 1, 35 % 16 = 3, then 2,
  // 0, 15.
  test::Scripter({20, 11, 3, 35, 2, 8, 15});
  TRZQPermutations p;
  const TPermutation& d = p.Lire(0);
  const uint8_t attendu[7] = {0x01, 0x03, 0x05, 0x00, 0x0F, 0x02, 0x0B};
  EXPECT_EQ(std::memcmp(&d, attendu, 7), 0);
  EXPECT_EQ(d.Segment1.Sens, 1);
  EXPECT_EQ(d.Segment1.Rang, 3);
  EXPECT_EQ(d.Segment1.Debut, 5);
  EXPECT_EQ(d.Segment2.Rang, 15);
  EXPECT_EQ(d.Longueur, 11);
}

TEST(Permutations, EveryDescriptorStaysInsideItsLineAndCreateTakes1792Draws) {
  GenerateurCommun().Ensemencer(3);
  TRZQPermutations p;
  // 256 descriptors of 7 draws make 1792; Next must come before anything else draws.
  EXPECT_EQ(GenerateurCommun().Next(), test::SortieApres(1792, 3));
  for (int i = 0; i < 256; ++i) {
    const TPermutation& d = p.Lire(static_cast<uint8_t>(i));
    ASSERT_GE(d.Longueur, 4);
    ASSERT_LE(d.Longueur, 16);
    for (const TSegment& s : {d.Segment1, d.Segment2}) {
      ASSERT_LE(s.Sens, 1);
      ASSERT_LE(s.Rang, 15);
      ASSERT_LE(s.Debut + d.Longueur, 16);
    }
  }
  // A full-length descriptor: Hasard(13) = 12, then Hasard(1) always 0.
  test::Scripter({12, 99, 1, 5, 99, 0, 6});
  TRZQPermutations q;
  const TPermutation& d = q.Lire(0);
  EXPECT_EQ(d.Longueur, 16);
  EXPECT_EQ(d.Segment1.Debut, 0);
  EXPECT_EQ(d.Segment2.Debut, 0);
  EXPECT_EQ(d.Segment1.Rang, 5);
  EXPECT_EQ(d.Segment2.Rang, 6);
}

TEST(Permutations, CopierThenComparer) {
  GenerateurCommun().Ensemencer(4);
  TRZQPermutations a, b;
  // Successive tables from one seed must differ, or the comparison after the copy would prove
  // nothing.
  EXPECT_FALSE(a.Comparer(b));
  a.Copier(b);
  EXPECT_TRUE(a.Comparer(b));
}

}  // namespace
}  // namespace rzq
