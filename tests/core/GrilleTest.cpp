/*
 * Checks a 256-cell grid of byte values, and the exchange and walk tables created with it.
 * Constructing a grid draws from the process-wide generator, so each test seeds that generator
 * first to get repeatable contents. The tests then use the public lookups, swap, copy and check,
 * while TAccesGrille reads and writes the internals directly. Those raw writes can break the rule
 * that each value sits in exactly one cell, which swaps alone cannot do.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQGrille.h"

namespace rzq {
namespace {

using test::Cellules;
using test::Identite;
using test::TAccesGrille;

// Known answers for seed 5. The grid's cells are shuffled first, then the
// exchange table, then the walk table: any other order, or one draw more or
// less, changes these values (and the known cipher streams of FluxConnusTest,
// which were computed independently, pin the same state through the streams).
TEST(Grille, CreateDrawsGridThenExchangeThenWalkTable) {
  GenerateurCommun().Ensemencer(5);
  TRZQGrille g;
  const uint8_t cellules[16] = {74, 162, 215, 98,  51, 187, 178, 41,
                                20, 24,  83,  237, 37, 209, 14,  63};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(TAccesGrille::Valeur(g, static_cast<uint8_t>(i)), cellules[i]) << i;
  const uint8_t echange[8] = {92, 34, 173, 188, 4, 99, 119, 143};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(TAccesGrille::TableEchange(g).Valeur(static_cast<uint8_t>(i)), echange[i]) << i;
  }
  const TPermutation& d = TAccesGrille::TablePermutations(g).Lire(0);
  EXPECT_EQ(d.Longueur, 7);
  EXPECT_EQ((std::array<int, 3>{d.Segment1.Sens, d.Segment1.Rang, d.Segment1.Debut}),
            (std::array<int, 3>{0, 6, 4}));
  EXPECT_EQ((std::array<int, 3>{d.Segment2.Sens, d.Segment2.Rang, d.Segment2.Debut}),
            (std::array<int, 3>{0, 10, 4}));
  // The generator stands just past the creation's last draw.
  EXPECT_EQ(GenerateurCommun().Next(), 332202025u);
  EXPECT_FALSE(g.ModeSecurise);
  EXPECT_NO_THROW(g.Verifier());
}

TEST(Grille, LookUpsBothWays) {
  GenerateurCommun().Ensemencer(6);
  TRZQGrille g;
  for (int v = 0; v < 256; ++v) {
    // Value to cell and back; the line after next goes from cell to value and back, with v as a
    // cell number. Together they show that the two lookups are inverses over all 256 bytes.
    const TCoordonnees c = g.Coordonnees(static_cast<uint8_t>(v));
    ASSERT_EQ(g.Case(c.Ligne, c.Colonne), v);
    ASSERT_EQ(g.Position(TAccesGrille::Valeur(g, static_cast<uint8_t>(v))), v);
  }
  // Cells run row by row, 16 to a row: 43 = 2 * 16 + 11, hence row 2, column 11.
  const TCoordonnees c = g.Coordonnees(TAccesGrille::Valeur(g, 43));
  EXPECT_EQ(c.Ligne, 2);
  EXPECT_EQ(c.Colonne, 11);
  uint16_t comme16Bits;
  // Pins the memory layout too: the row is the low byte and the column the high one, giving 2 + 11
  // * 256 = 2818.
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
  EXPECT_EQ(TAccesGrille::Valeur(g, 9), avant[200]);
  EXPECT_EQ(g.Position(avant[200]), 9);
  // The cells are given in the opposite order: a swap is symmetric and undoes itself.
  g.Echanger(200, 9);
  EXPECT_EQ(Cellules(g), avant);
}

TEST(Grille, PositionOnADamagedGrid) {
  GenerateurCommun().Ensemencer(8);
  TRZQGrille g;
  TAccesGrille::DefinirGrille(g, Identite());
  TAccesGrille::EcrireCase(g, 200, 17);  // 17 now in cells 17 and 200; 200 is missing
  // With a duplicate, the lowest cell holding the value wins.
  EXPECT_EQ(g.Position(17), 17);
  try {
    g.Position(200);
    FAIL() << "no error";
  } catch (const ERZQException& e) {
    EXPECT_STREQ(e.what(), "La valeur cherchée n'est pas dans la grille");
  }
  TAccesGrille::EcrireCase(g, 17, 200);  // 17 remains in 200: a valid grid again, lowest cell
  EXPECT_EQ(g.Position(17), 200);
  // Moves 17 from cell 200 to cell 0, so a position remembered from the previous lookup would now
  // be wrong.
  g.Echanger(200, 0);
  EXPECT_EQ(g.Position(17), 0);
  EXPECT_NO_THROW(g.Verifier());
}

TEST(Grille, CopierPutsInPhaseAndEnPhaseSeesAnyDifference) {
  GenerateurCommun().Ensemencer(9);
  TRZQGrille source, copie;
  // The second grid continues the generator's sequence where the first stopped, so the two differ.
  EXPECT_FALSE(copie.EnPhase(source));
  const auto avant = Cellules(source);
  // Set on the copy alone: Copier must leave the mode as it is, and EnPhase must not compare it.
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
       [](TRZQGrille& g) {
         // Flipping the lowest bit changes the entry whatever its value, so the damage is certain.
         TAccesGrille::EcrireEchange(g, 77, TAccesGrille::TableEchange(g).Valeur(77) ^ 1);
       }},
      {"one walk byte",
       [](TRZQGrille& g) {
         TPermutation d = TAccesGrille::TablePermutations(g).Lire(255);
         d.Segment2.Rang ^= 1;
         TAccesGrille::EcrirePermutation(g, 255, d);
       }},
  };
  for (const auto& c : cas) {
    // A fresh copy for each case, so that every difference is tested by itself and in both
    // directions.
    TRZQGrille autre;
    autre.Copier(source);
    c.appliquer(autre);
    EXPECT_FALSE(autre.EnPhase(source)) << c.dommage;
    EXPECT_FALSE(source.EnPhase(autre)) << c.dommage;
  }
}

TEST(Grille, VerifierReportsMissingAndDuplicateValues) {
  struct {
    // Applied over the identity grid. Writing 16 into cell 5 loses 05 and doubles 10 in hex.
    // Writing 171 into cells 0 to 2 makes four copies with cell 171's own, and AB is listed three
    // times, once per surplus copy.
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
    TAccesGrille::DefinirGrille(g, Identite());
    for (const auto& [cellule, valeur] : c.ecritures) TAccesGrille::EcrireCase(g, cellule, valeur);
    const auto avant = Cellules(g);
    try {
      g.Verifier();
      ADD_FAILURE() << "no report for " << c.rapport;
    } catch (const ERZQException& e) {
      EXPECT_STREQ(e.what(), c.rapport);
    }
    // Verifier only reports: the damaged grid is left as it was.
    EXPECT_EQ(Cellules(g), avant);
  }
}

}  // namespace
}  // namespace rzq
