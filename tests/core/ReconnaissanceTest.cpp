#include <gtest/gtest.h>

#include <random>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQDechiffre.h"
#include "RZQReconnaissance.h"

namespace rzq {
namespace {

using test::TAccesGrille;
using D = TRZQDechiffre;

TEST(Reconnaissance, Distance) {
  struct {
    uint8_t a, b, d;
  } const cas[] = {{0, 15, 1}, {15, 0, 1}, {3, 11, 8}, {2, 14, 4},
                   {5, 5, 0},  {0, 8, 8},  {1, 10, 7}};
  for (const auto& c : cas) EXPECT_EQ(D::Distance(c.a, c.b), c.d) << +c.a << " " << +c.b;
}

TEST(Reconnaissance, EstimerCentre) {
  struct {
    uint8_t v[4];
    uint8_t centre, resultat;
  } const cas[] = {
      {{14, 15, 1, 2}, 0, 4},  {{15, 0, 2, 3}, 1, 4},     {{12, 13, 15, 0}, 14, 4},
      {{13, 14, 0, 1}, 15, 4}, {{11, 12, 14, 15}, 13, 4}, {{5, 5, 5, 5}, 5, 0},
      {{7, 6, 9, 10}, 8, 4},
  };
  for (const auto& c : cas) {
    for (uint8_t axe : {0, 1}) {
      TFenetre f;
      for (int i = 0; i < 4; ++i)
        f[i] = axe == 0 ? TCoordonnees{c.v[i], 3} : TCoordonnees{3, c.v[i]};
      uint8_t centre = 99;
      EXPECT_EQ(D::EstimerCentre(f, axe, centre), c.resultat) << +c.v[0] << " axis " << +axe;
      EXPECT_EQ(centre, c.centre) << +c.v[0] << " axis " << +axe;
    }
  }
}

// The decoder itself reads each window, on the identity grid (a byte is its
// own cell: row * 16 + column); the answers are worked out by hand from the
// recognisers' rules and the order in which the decoder asks them.
TEST(Reconnaissance, ShapesInTheDecodersOrder) {
  struct {
    const char* nom;
    TFenetre f;              // (row, column) of the four window bytes
    uint8_t longueur;        // 0: no method fits
    uint8_t ligne, colonne;  // the plain byte's cell
  } const cas[] = {
      {"1: no shared line", {{2, 5}, {7, 9}, {0, 0}, {0, 0}}, 2, 2, 9},
      {"3: row, columns 15 then 1", {{4, 15}, {4, 1}, {0, 0}, {0, 0}}, 2, 4, 0},
      {"3: row, columns 1 then 15", {{4, 1}, {4, 15}, {0, 0}, {0, 0}}, 2, 4, 0},
      {"3: column, rows 14 then 0", {{14, 6}, {0, 6}, {9, 9}, {9, 9}}, 2, 15, 6},
      {"5: run along a row, wrapping", {{3, 15}, {3, 0}, {3, 1}, {8, 8}}, 3, 3, 15},
      {"5: run up a column", {{9, 2}, {8, 2}, {7, 2}, {0, 0}}, 3, 9, 2},
      {"2: row pair then column pair", {{5, 8}, {5, 9}, {11, 3}, {12, 3}}, 4, 5, 3},
      {"2: column pair then row pair", {{5, 8}, {6, 8}, {11, 3}, {11, 4}}, 4, 11, 8},
      {"4: row, plain cell in column 0", {{6, 1}, {6, 2}, {6, 14}, {6, 15}}, 4, 6, 0},
      {"4: column, plain cell in row 15", {{14, 7}, {13, 7}, {0, 7}, {1, 7}}, 4, 15, 7},
      {"none: four times the same cell", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0, 0, 0},
      {"none: adjacent pair, then nothing fits", {{0, 0}, {0, 1}, {9, 9}, {3, 5}}, 0, 0, 0},
  };
  for (const auto& c : cas) {
    TRZQDechiffre decodeur;
    TAccesGrille::DefinirGrille(decodeur, test::Identite());
    uint8_t bloc[4];
    for (int i = 0; i < 4; ++i) bloc[i] = static_cast<uint8_t>(c.f[i].Ligne * 16 + c.f[i].Colonne);
    uint8_t longueur = 99;
    if (c.longueur == 0) {
      try {
        decodeur.DechiffrerBloc(bloc, longueur);
        ADD_FAILURE() << c.nom << ": accepted";
      } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Les grilles ne sont plus en phase ou la méthode utilisée pour le chiffrement "
                     "est inconnue")
            << c.nom;
      }
      continue;
    }
    EXPECT_EQ(decodeur.DechiffrerBloc(bloc, longueur), c.ligne * 16 + c.colonne) << c.nom;
    EXPECT_EQ(longueur, c.longueur) << c.nom;
  }
}

// The recognisers asked one after the other in kOrdre on window c: the
// length of the first that fits, or 0, with its cell in ligne and colonne.
uint8_t Chaine(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  for (const int numero : reconnaissance::kOrdre) {
    const reconnaissance::TEssai e = reconnaissance::Essayer(numero, c);
    if (e.Accepte) {
      ligne = static_cast<uint8_t>(e.Cellule >> 4);
      colonne = static_cast<uint8_t>(e.Cellule & 15);
      return methodes::kLongueurs[numero];
    }
  }
  return 0;
}

// Whether the recognition on the cells' relations decides as the chain of
// recognisers on window c: the same length and, when a method fits, the same
// cell.
bool DecidentCommeLaChaine(const TFenetre& c) {
  uint8_t ligne = 0, colonne = 0;
  const uint8_t n = Chaine(c, ligne, colonne);
  const unsigned attendue = ligne * 16u + colonne;
  unsigned cellule = 0;
  const uint8_t n2 = reconnaissance::Reconnaitre(
      c[0].Ligne * 16u + c[0].Colonne, c[1].Ligne * 16u + c[1].Colonne,
      c[2].Ligne * 16u + c[2].Colonne, c[3].Ligne * 16u + c[3].Colonne, cellule);
  const bool pareil = n2 == n && (n == 0 || cellule == attendue);
  if (!pareil) {
    ADD_FAILURE() << "window " << +c[0].Ligne << "," << +c[0].Colonne << " " << +c[1].Ligne << ","
                  << +c[1].Colonne << " " << +c[2].Ligne << "," << +c[2].Colonne << " "
                  << +c[3].Ligne << "," << +c[3].Colonne << ": chain " << +n << ", on relations "
                  << +n2;
  }
  return pareil;
}

// The window whose cell k is byte k of cellules (row * 16 + column).
bool DecidentCommeLaChaine(uint32_t cellules) {
  TFenetre c;
  for (int k = 0; k < 4; ++k) {
    c[k] = {static_cast<uint8_t>(cellules >> (8 * k + 4) & 15),
            static_cast<uint8_t>(cellules >> (8 * k) & 15)};
  }
  return DecidentCommeLaChaine(c);
}

// The recognition on relations decides as the chain does on every window whose four
// cells share a row or a column (where the methods' tests differ by one step),
// on every window from two first cells, and on a large sample of the others.
TEST(Reconnaissance, OnRelationsDecidesAsTheChain) {
  for (uint8_t fixe = 0; fixe < 16; ++fixe) {
    for (unsigned v = 0; v < 65536; ++v) {
      const auto a = [&](int i) { return static_cast<uint8_t>(v >> (4 * i) & 15); };
      const TFenetre ligne = {{fixe, a(0)}, {fixe, a(1)}, {fixe, a(2)}, {fixe, a(3)}};
      const TFenetre colonne = {{a(0), fixe}, {a(1), fixe}, {a(2), fixe}, {a(3), fixe}};
      if (!DecidentCommeLaChaine(ligne) || !DecidentCommeLaChaine(colonne)) return;
    }
  }
  // The relations wrap around the grid's edges: a first cell in a corner and
  // one inside.
  for (const uint32_t premiere : {0x00u, 0xE7u}) {
    for (uint32_t suite = 0; suite < (1u << 24); ++suite) {
      if (!DecidentCommeLaChaine(premiere | suite << 8)) return;
    }
  }
  std::mt19937 g(11);
  for (int i = 0; i < 2000000; ++i) {
    if (!DecidentCommeLaChaine(static_cast<uint32_t>(g()))) return;
  }
}

}  // namespace
}  // namespace rzq
