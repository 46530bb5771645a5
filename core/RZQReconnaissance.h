// The decoder's recognition of a block from the cells of its window.
//
// The cells of the four window bytes decide which method made the block at
// the front, and so its length and the plain byte's cell, from their geometry
// alone. Each method's test and cell are written once (Essai, the
// recognisers EstMethode1 to 5), and so is the order in which the decoder
// asks them (kOrdre). The chain that stops at the first test that fits,
// Reconnaitre, asks them on the cells' pair relations, read from a table; it
// is the one recognition of the per-byte decoder (TRZQDechiffre) and of the
// stream kernel's loops (noyau/), each finding the window's cells its own
// way, and a test holds it to the recognisers asked in kOrdre. Inline, so
// that it stays on their hot paths.
#pragma once

#include <algorithm>
#include <cstdint>

#include "RZQMethodes.h"
#include "RZQTools.h"

namespace rzq {

// The cells of the four window bytes.
using TFenetre = TCoordonnees[4];

namespace reconnaissance {

inline uint8_t Suivant(uint8_t x, uint8_t pas) {
  return static_cast<uint8_t>((x + pas) & 15);
}

// (a - b) mod 16, the circular offset from b to a.
constexpr unsigned Ecart(unsigned a, unsigned b) {
  return (a - b) & 15;
}

// Circular distance of two rows or columns (0 to 15), 0 to 8.
inline uint8_t Distance(unsigned a, unsigned b) {
  const unsigned e = Ecart(a, b);
  return static_cast<uint8_t>(std::min(e, 16 - e));
}

// Centre of four rows or columns, and the sum of the two largest distances
// from it (the largest of the six sums of two).
inline unsigned EstimerCentre(unsigned v0, unsigned v1, unsigned v2, unsigned v3,
                              unsigned& centre) {
  const unsigned sousDouze = (v0 < 12) + (v1 < 12) + (v2 < 12) + (v3 < 12);
  const unsigned bas = std::min(std::min(v0, v1), std::min(v2, v3));
  const unsigned haut = std::max(std::max(v0, v1), std::max(v2, v3));
  const unsigned aCheval = (bas <= 1) & (haut >= 14);  // the values straddle the edge
  const unsigned s = v0 + v1 + v2 + v3 + (16 * sousDouze & (0u - aCheval));
  centre = (s / 4) % 16;
  const unsigned e0 = Distance(centre, v0), e1 = Distance(centre, v1);
  const unsigned e2 = Distance(centre, v2), e3 = Distance(centre, v3);
  const unsigned a = std::max(e0 + e1, e2 + e3), b = std::max(e0 + e2, e1 + e3);
  return std::max(std::max(a, b), std::max(e0 + e3, e1 + e2));
}

// The same for the four rows (axe 0) or columns (axe 1) of a window.
inline uint8_t EstimerCentre(const TFenetre& c, uint8_t axe, uint8_t& centre) {
  unsigned v[4];
  for (int i = 0; i < 4; ++i) v[i] = axe == 0 ? c[i].Ligne : c[i].Colonne;
  unsigned milieu;
  const unsigned somme = EstimerCentre(v[0], v[1], v[2], v[3], milieu);
  centre = static_cast<uint8_t>(milieu);
  return static_cast<uint8_t>(somme);
}

// One method's test on a window: whether the cells stand as the method places
// them, and the plain byte's cell (row * 16 + column) that the method then
// gives, computed in every case.
struct TEssai {
  bool Accepte;
  unsigned Cellule;
};

inline unsigned Cellule(unsigned ligne, unsigned colonne) {
  return ligne << 4 | colonne;
}
// 1 when rows or columns a and b are at distance d (0 to 8), else 0: an
// integer, so that the tests combine without a branch. The offset from b to a
// is then d one way or the other.
constexpr unsigned ADistance(unsigned a, unsigned b, unsigned d) {
  const unsigned e = Ecart(a, b);
  return (e == d) | (e == ((16 - d) & 15));
}
inline TEssai Resultat(bool accepte, unsigned cellule) {
  return {accepte, cellule};
}

// Two cells that share neither a row nor a column.
inline TEssai Essai1(const TFenetre& c) {
  return Resultat((c[0].Ligne != c[1].Ligne) & (c[0].Colonne != c[1].Colonne),
                  Cellule(c[0].Ligne, c[1].Colonne));
}

// Two cells of one line at distance 2; the cell between them.
inline TEssai Essai3(const TFenetre& c) {
  const unsigned r0 = c[0].Ligne, r1 = c[1].Ligne, c0 = c[0].Colonne, c1 = c[1].Colonne;
  const bool ligne = r0 == r1;
  const unsigned milieuC = Suivant(c1 == Suivant(c0, 2) ? c0 : c1, 1);
  const unsigned milieuR = Suivant(r1 == Suivant(r0, 2) ? r0 : r1, 1);
  return Resultat((ligne & ADistance(c0, c1, 2)) | ((c0 == c1) & ADistance(r0, r1, 2)),
                  ligne ? Cellule(r0, milieuC) : Cellule(milieuR, c0));
}

// Three cells in a run along a row or down a column; the first one.
inline TEssai Essai5(const TFenetre& c) {
  const unsigned r0 = c[0].Ligne, r1 = c[1].Ligne, r2 = c[2].Ligne;
  const unsigned c0 = c[0].Colonne, c1 = c[1].Colonne, c2 = c[2].Colonne;
  return Resultat(((r0 == r1) & (r0 == r2) & ADistance(c0, c1, 1) & ADistance(c1, c2, 1)) |
                      ((c0 == c1) & (c0 == c2) & ADistance(r0, r1, 1) & ADistance(r1, r2, 1)),
                  Cellule(r0, c0));
}

// A pair of neighbours in a row then a pair in a column (A), or a pair in a
// column then a pair in a row (B), off each other's lines.
inline TEssai Essai2(const TFenetre& c) {
  const unsigned r0 = c[0].Ligne, r1 = c[1].Ligne, r2 = c[2].Ligne, r3 = c[3].Ligne;
  const unsigned c0 = c[0].Colonne, c1 = c[1].Colonne, c2 = c[2].Colonne, c3 = c[3].Colonne;
  const unsigned a = (r0 == r1) & (c2 == c3) & ADistance(c0, c1, 1) & ADistance(r2, r3, 1);
  const unsigned b = (c0 == c1) & (r2 == r3) & ADistance(r0, r1, 1) & ADistance(c2, c3, 1);
  return Resultat((a | b) & (c0 != c2) & (r0 != r2), r0 == r1 ? Cellule(r0, c2) : Cellule(r2, c0));
}

// Four cells of one line at -2, -1, +1 and +2 around the plain cell.
inline TEssai Essai4(const TFenetre& c) {
  const unsigned r0 = c[0].Ligne, r1 = c[1].Ligne, r2 = c[2].Ligne, r3 = c[3].Ligne;
  const unsigned c0 = c[0].Colonne, c1 = c[1].Colonne, c2 = c[2].Colonne, c3 = c[3].Colonne;
  unsigned mr, mc;
  const unsigned sr = EstimerCentre(r0, r1, r2, r3, mr);
  const unsigned sc = EstimerCentre(c0, c1, c2, c3, mc);
  return Resultat(((sr == 0) & (sc == 4)) | ((sc == 0) & (sr == 4)),
                  r0 == r1 ? Cellule(r0, mc) : Cellule(mr, c0));
}

// The test of method numero + 1 (numero 0 to 4, as in RZQMethodes.h).
[[gnu::always_inline]] inline TEssai Essayer(int numero, const TFenetre& c) {
  switch (numero) {
    case 0:
      return Essai1(c);
    case 1:
      return Essai2(c);
    case 2:
      return Essai3(c);
    case 3:
      return Essai4(c);
    default:
      return Essai5(c);
  }
}

// The order in which the decoder asks the methods (by numero: methods 1, 3,
// 5, 2 then 4); the first that fits decides. With the blocks the methods make, this order always
// names the method that made the block, and no test that fits a block shorter than 4 bytes reads
// beyond it.
inline constexpr int kOrdre[methodes::kNombre] = {0, 2, 4, 1, 3};

inline uint8_t Longueur(int numero) {
  return methodes::kLongueurs[numero];
}

// The recognisers of methods 1 to 5: true when the cells stand as the method
// places them; ligne and colonne receive the plain byte's cell (written in
// every case).
template <int Numero>
inline bool EstMethode(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  const TEssai e = Essayer(Numero, c);
  ligne = static_cast<uint8_t>(e.Cellule >> 4);
  colonne = static_cast<uint8_t>(e.Cellule & 15);
  return e.Accepte;
}
inline bool EstMethode1(const TFenetre& c, uint8_t& l, uint8_t& k) {
  return EstMethode<0>(c, l, k);
}
inline bool EstMethode2(const TFenetre& c, uint8_t& l, uint8_t& k) {
  return EstMethode<1>(c, l, k);
}
inline bool EstMethode3(const TFenetre& c, uint8_t& l, uint8_t& k) {
  return EstMethode<2>(c, l, k);
}
inline bool EstMethode4(const TFenetre& c, uint8_t& l, uint8_t& k) {
  return EstMethode<3>(c, l, k);
}
inline bool EstMethode5(const TFenetre& c, uint8_t& l, uint8_t& k) {
  return EstMethode<4>(c, l, k);
}

// The relation of two cells a and b (row * 16 + column), as bits: whether
// they share a row or a column, and whether they are neighbours, or two
// apart, along it. For two cells two apart, the high byte is the offset from
// a to the cell between them, row and column each modulo 16. Read from a
// table indexed by the offset from a to b, so that a test costs a load
// instead of its comparisons.
namespace relations {

inline constexpr unsigned kMemeLigne = 1, kMemeColonne = 2;
inline constexpr unsigned kVoisinsLigne = 4, kVoisinsColonne = 8;  // at distance 1
inline constexpr unsigned kEcartLigne = 16, kEcartColonne = 32;    // at distance 2

// The relation of the cells 0 and (dr, dc).
constexpr uint16_t Calculer(unsigned dr, unsigned dc) {
  unsigned r = 0, milieu = 0;
  if (dr == 0) r |= kMemeLigne | (ADistance(dc, 0, 1) ? kVoisinsLigne : 0);
  if (dc == 0) r |= kMemeColonne | (ADistance(dr, 0, 1) ? kVoisinsColonne : 0);
  if (dr == 0 && ADistance(dc, 0, 2)) r |= kEcartLigne, milieu = dc == 2 ? 0x01 : 0x0F;
  if (dc == 0 && ADistance(dr, 0, 2)) r |= kEcartColonne, milieu = dr == 2 ? 0x10 : 0xF0;
  return static_cast<uint16_t>(r | milieu << 8);
}

struct TTable {
  uint16_t Relations[256];
};
inline constexpr TTable kTable = [] {
  TTable t{};
  for (unsigned d = 0; d < 256; ++d) t.Relations[d] = Calculer(d >> 4, d & 15);
  return t;
}();

// Cell a moved by offset d, row and column each modulo 16.
inline unsigned Decaler(unsigned a, unsigned d) {
  return (((a & 0xF0) + (d & 0xF0)) & 0xF0) | ((a + d) & 0x0F);
}

inline unsigned Relation(unsigned a, unsigned b) {
  return kTable.Relations[(((b & 0xF0) - (a & 0xF0)) & 0xF0) | ((b - a) & 0x0F)];
}

}  // namespace relations

// The length of the block whose window cells are a0 to a3 (row * 16 +
// column), 2, 3 or 4, the first method that fits in kOrdre deciding, with the
// plain byte's cell in cellule; 0 when no method fits. The tests of methods
// 1, 3, 5 and 2 on the cells' relations, and method 4's, the deepest, as
// Essai4 when none of them fits.
[[gnu::always_inline]] inline uint8_t Reconnaitre(unsigned a0, unsigned a1, unsigned a2,
                                                  unsigned a3, unsigned& cellule) {
  using namespace relations;
  static_assert(kOrdre[0] == 0 && kOrdre[1] == 2 && kOrdre[2] == 4 && kOrdre[3] == 1 &&
                kOrdre[4] == 3);
  const unsigned r01 = Relation(a0, a1);
  if ((r01 & (kMemeLigne | kMemeColonne)) == 0) {  // Essai1
    cellule = (a0 & 0xF0) | (a1 & 0x0F);
    return Longueur(0);
  }
  if (r01 & (kEcartLigne | kEcartColonne)) {  // Essai3
    cellule = Decaler(a0, r01 >> 8);
    return Longueur(2);
  }
  const unsigned r12 = Relation(a1, a2);
  if (r01 & r12 & (kVoisinsLigne | kVoisinsColonne)) {  // Essai5
    cellule = a0;
    return Longueur(4);
  }
  // Essai2: neighbours along a row then down a column, or the other way, the
  // third cell off the first one's row and column.
  const unsigned r23 = Relation(a2, a3), r02 = Relation(a0, a2);
  const unsigned croises = ((r01 & kVoisinsLigne) && (r23 & kVoisinsColonne)) ||
                           ((r01 & kVoisinsColonne) && (r23 & kVoisinsLigne));
  if (croises && (r02 & (kMemeLigne | kMemeColonne)) == 0) {
    cellule = (r01 & kMemeLigne) ? (a0 & 0xF0) | (a2 & 0x0F) : (a2 & 0xF0) | (a0 & 0x0F);
    return Longueur(1);
  }
  const auto coordonnees = [](unsigned a) {
    return TCoordonnees{static_cast<uint8_t>(a >> 4), static_cast<uint8_t>(a & 15)};
  };
  const TFenetre c = {coordonnees(a0), coordonnees(a1), coordonnees(a2), coordonnees(a3)};
  const TEssai e = Essai4(c);
  cellule = e.Cellule;
  return e.Accepte ? Longueur(3) : 0;
}

}  // namespace reconnaissance
}  // namespace rzq
