#include <gtest/gtest.h>

#include <cstring>

#include "Aides.h"
#include "RZQGrille.h"

namespace rzq {
namespace {

using test::Cellules;
using test::Identite;

TEST(Grille, CreateDrawsGridThenExchangeThenWalkTable) {
  // The grid's own shuffle, drawn here by hand, then each table in turn.
  GenerateurCommun().Ensemencer(5);
  auto attendue = Identite();
  for (int n = 0; n < 256; ++n) {
    const uint8_t a = Hasard(256);
    uint8_t b = Hasard(256);
    while (b == a) b = Hasard(256);
    std::swap(attendue[a], attendue[b]);
  }
  TRZQEchange echange;
  TRZQPermutations permutations;

  GenerateurCommun().Ensemencer(5);
  TRZQGrille g;
  EXPECT_EQ(Cellules(g), attendue);
  EXPECT_TRUE(g.TEST_TableEchange().Comparer(echange));
  EXPECT_TRUE(g.TEST_TablePermutations().Comparer(permutations));
  EXPECT_FALSE(g.ModeSecurise);
  EXPECT_NO_THROW(g.Verifier());
}

TEST(Grille, LookUpsBothWays) {
  GenerateurCommun().Ensemencer(6);
  TRZQGrille g;
  for (int v = 0; v < 256; ++v) {
    const TCoordonnees c = g.Coordonnees(static_cast<uint8_t>(v));
    ASSERT_EQ(g.Case(c.Ligne, c.Colonne), v);
    ASSERT_EQ(g.Position(g.TEST_Valeur(static_cast<uint8_t>(v))), v);
  }
  const TCoordonnees c = g.Coordonnees(g.TEST_Valeur(43));
  EXPECT_EQ(c.Ligne, 2);
  EXPECT_EQ(c.Colonne, 11);
  uint16_t comme16Bits;
  std::memcpy(&comme16Bits, &c, sizeof comme16Bits);
  EXPECT_EQ(comme16Bits, 2 | 11 << 8);
}

TEST(Grille, EchangerSwapsAndUndoes) {
  GenerateurCommun().Ensemencer(7);
  TRZQGrille g;
  const auto avant = Cellules(g);
  g.Echanger(9, 9);
  EXPECT_EQ(Cellules(g), avant);
  g.Echanger(9, 200);
  EXPECT_EQ(g.TEST_Valeur(9), avant[200]);
  EXPECT_EQ(g.Position(avant[200]), 9);
  g.Echanger(200, 9);
  EXPECT_EQ(Cellules(g), avant);
}

TEST(Grille, PositionOnADamagedGrid) {
  GenerateurCommun().Ensemencer(8);
  TRZQGrille g;
  g.TEST_DefinirGrille(Identite());
  g.TEST_EcrireCase(200, 17);  // 17 now in cells 17 and 200; 200 is missing
  EXPECT_EQ(g.Position(17), 17);
  try {
    g.Position(200);
    FAIL() << "no error";
  } catch (const ERZQException& e) {
    EXPECT_STREQ(e.what(), "La valeur cherchée n'est pas dans la grille");
  }
  g.TEST_EcrireCase(17, 200);  // 17 remains in 200: a valid grid again, lowest cell
  EXPECT_EQ(g.Position(17), 200);
  g.Echanger(200, 0);
  EXPECT_EQ(g.Position(17), 0);
  EXPECT_NO_THROW(g.Verifier());
}

TEST(Grille, CopierPutsInPhaseAndEnPhaseSeesAnyDifference) {
  GenerateurCommun().Ensemencer(9);
  TRZQGrille source, copie;
  EXPECT_FALSE(copie.EnPhase(source));
  const auto avant = Cellules(source);
  copie.ModeSecurise = true;
  copie.Copier(source);
  EXPECT_TRUE(copie.EnPhase(source));
  EXPECT_TRUE(source.EnPhase(copie));
  EXPECT_TRUE(copie.ModeSecurise);
  EXPECT_EQ(Cellules(source), avant);

  struct {
    const char* dommage;
    void (*appliquer)(TRZQGrille&);
  } const cas[] = {
      {"one swap", [](TRZQGrille& g) { g.Echanger(0, 1); }},
      {"one exchange entry",
       [](TRZQGrille& g) { g.TEST_EcrireEchange(77, g.TEST_TableEchange().Valeur(77) ^ 1); }},
      {"one walk byte",
       [](TRZQGrille& g) {
         TPermutation d = g.TEST_TablePermutations().Lire(255);
         d.Segment2.Rang ^= 1;
         g.TEST_EcrirePermutation(255, d);
       }},
  };
  for (const auto& c : cas) {
    TRZQGrille autre;
    autre.Copier(source);
    c.appliquer(autre);
    EXPECT_FALSE(autre.EnPhase(source)) << c.dommage;
    EXPECT_FALSE(source.EnPhase(autre)) << c.dommage;
  }
}

TEST(Grille, VerifierReportsMissingAndDuplicateValues) {
  struct {
    std::vector<std::pair<uint8_t, uint8_t>> ecritures;  // cell, value
    const char* rapport;
  } const cas[] = {
      {{{5, 16}}, "La grille n'est plus valide\r\n\r\nManquent = 05\r\nDoublons = 10"},
      {{{0, 171}, {1, 171}, {2, 171}},
       "La grille n'est plus valide\r\n\r\nManquent = 00 01 02\r\nDoublons = AB AB AB"},
  };
  GenerateurCommun().Ensemencer(10);
  TRZQGrille g;
  for (const auto& c : cas) {
    g.TEST_DefinirGrille(Identite());
    for (const auto& [cellule, valeur] : c.ecritures) g.TEST_EcrireCase(cellule, valeur);
    const auto avant = Cellules(g);
    try {
      g.Verifier();
      ADD_FAILURE() << "no report for " << c.rapport;
    } catch (const ERZQException& e) {
      EXPECT_STREQ(e.what(), c.rapport);
    }
    EXPECT_EQ(Cellules(g), avant);
  }
}

}  // namespace
}  // namespace rzq
