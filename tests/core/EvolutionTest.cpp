/*
 * Checks Evoluer, which moves a grid on by one byte: the byte's walk swaps cells pairwise along
 * two segments, and an exchange moves the byte itself. The tests compare the cells with
 * hand-worked results, with a copy fed the same bytes, or with the state before a refused call.
 */
#include <gtest/gtest.h>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQGrille.h"

namespace rzq {
namespace {

using test::Cellules;
using test::Identite;
using test::TAccesGrille;

// The identity grid with walk descriptor b and exchange entry b set.
void Preparer(TRZQGrille& g, uint8_t b, TPermutation d, uint8_t echange) {
  TAccesGrille::DefinirGrille(g, Identite());
  TAccesGrille::EcrirePermutation(g, b, d);
  TAccesGrille::EcrireEchange(g, b, echange);
}

TEST(Evolution, WorkedExamples) {
  struct Cas {
    const char* nom;
    TPermutation descripteur;
    uint8_t echange;                            // Echange.Table[b]; b's own cell for a walk alone
    std::vector<std::pair<int, int>> cellules;  // cell, value; others hold their index
  };
  const uint8_t b = 65;
  // A segment is {0 for a row or 1 for a column, its index, first position}, with 16 cells per
  // row. Crossing: row 2 from column 3 is 35, 36, 37, 38 and column 5 from row 0 is 5, 21, 37, 53;
  // the pairs swap in turn and 37 meets itself. Overlapping: swaps 0-1, 1-2, 2-3, 3-4 in that
  // order carry value 0 to cell 4.
  const Cas cas[] = {
      {"crossing segments",
       {{0, 2, 3}, {1, 5, 0}, 4},
       b,
       {{35, 5}, {5, 35}, {36, 21}, {21, 36}, {38, 53}, {53, 38}}},
      {"overlapping segments, ascending steps",
       {{0, 0, 0}, {0, 0, 1}, 4},
       b,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}},
      {"full evolution of 65",
       {{0, 1, 0}, {1, 0, 1}, 4},
       16,
       {{16, 65}, {65, 16}, {17, 32}, {18, 48}, {19, 64}, {32, 17}, {48, 18}, {64, 19}}},
      {"identical segments", {{1, 7, 2}, {1, 7, 2}, 9}, b, {}},
  };
  GenerateurCommun().Ensemencer(11);
  TRZQGrille g;
  for (const Cas& c : cas) {
    for (bool securise : {false, true}) {
      Preparer(g, b, c.descripteur, c.echange);
      g.ModeSecurise = securise;
      g.Evoluer(b);
      auto attendue = Identite();
      for (const auto& [cellule, valeur] : c.cellules)
        attendue[cellule] = static_cast<uint8_t>(valeur);
      EXPECT_EQ(Cellules(g), attendue) << c.nom;
    }
  }
}

TEST(Evolution, MakesNoDrawAndKeepsCopiesInPhase) {
  GenerateurCommun().Ensemencer(12);
  TRZQGrille a, b;
  b.Copier(a);
  b.ModeSecurise = true;
  GenerateurCommun().Ensemencer(99);  // the next output is now known
  for (int i = 0; i < 5000; ++i) {
    // 7 is odd, so 256 successive steps cover every byte value; i / 256 then shifts the sequence
    // by one.
    const auto octet = static_cast<uint8_t>(i * 7 + i / 256);
    a.Evoluer(octet);
    b.Evoluer(octet);
  }
  EXPECT_EQ(GenerateurCommun().Next(), test::SortieApres(0, 99)) << "Evoluer drew";
  EXPECT_TRUE(a.EnPhase(b));
  a.Evoluer(1);
  b.Evoluer(2);
  EXPECT_FALSE(a.EnPhase(b));
}

TEST(Evolution, SecureModeReportsADamagedGridAfterEvolving) {
  GenerateurCommun().Ensemencer(13);
  TRZQGrille g, temoin;
  g.ModeSecurise = true;
  const uint8_t b = TAccesGrille::Valeur(g, 100);
  // A duplicate: the value of cell 3 goes missing.
  TAccesGrille::EcrireCase(g, 3, TAccesGrille::Valeur(g, 4));
  temoin.Copier(g);
  // Secure mode is off here so that temoin evolves without raising the error.
  temoin.ModeSecurise = false;
  temoin.Evoluer(b);
  EXPECT_THROW(g.Evoluer(b), ERZQException);
  EXPECT_EQ(Cellules(g), Cellules(temoin));  // fully evolved, unrepaired

  // The evolution may have moved b, so its cell is looked up again; cellule ^ 1 is a neighbour,
  // such as 101 for 100.
  const uint8_t cellule = g.Position(b);
  // b is gone: nothing changes.
  TAccesGrille::EcrireCase(g, cellule, TAccesGrille::Valeur(g, cellule ^ 1));
  const auto avant = Cellules(g);
  try {
    g.Evoluer(b);
    ADD_FAILURE() << "no error";
  } catch (const ERZQException& e) {
    EXPECT_STREQ(e.what(), "La valeur cherchée n'est pas dans la grille");
  }
  EXPECT_EQ(Cellules(g), avant);
}

}  // namespace
}  // namespace rzq
