// The decoder's recognition of a block from the cells of its window.
//
// The cells of the four window bytes decide which method made the block at
// the front, and so its length and the plain byte's cell, from their geometry
// alone. Inline, so that the per-byte decoder (TRZQDechiffre) and the vector
// stream loop share one recogniser on their hot path. Only the decoder's
// units include this header.
#pragma once

#include <algorithm>
#include <cstdint>

#include "RZQGrille.h"

namespace rzq {

// The cells of the four window bytes.
using TFenetre = TCoordonnees[4];

namespace reconnaissance {

inline uint8_t Suivant(uint8_t x, uint8_t pas) {
  return static_cast<uint8_t>((x + pas) & 15);
}

// (a - b) mod 16, the circular offset from b to a.
inline unsigned Ecart(unsigned a, unsigned b) {
  return (a - b) & 15;
}

// Circular distance of two rows or columns (0 to 15), 0 to 8.
inline uint8_t Distance(unsigned a, unsigned b) {
  const unsigned e = Ecart(a, b);
  return static_cast<uint8_t>(std::min(e, 16 - e));
}

// Centre of four rows or columns, and the sum of the two largest distances
// from it (the largest of the six sums of two). Without a branch, so that the
// vector loop's recogniser uses it as it is.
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

// The recognisers: true when the cells stand as the method places them;
// ligne and colonne receive the plain byte's cell (written in every case).
inline bool EstMethode1(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  ligne = c[0].Ligne;
  colonne = c[1].Colonne;
  return c[0].Ligne != c[1].Ligne && c[0].Colonne != c[1].Colonne;
}

inline bool EstMethode3(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  const auto [r0, c0] = c[0];
  const auto [r1, c1] = c[1];
  if (r0 == r1) {
    ligne = r0;
    colonne = c1 == Suivant(c0, 2) ? Suivant(c0, 1) : Suivant(c1, 1);
  } else {
    ligne = r1 == Suivant(r0, 2) ? Suivant(r0, 1) : Suivant(r1, 1);
    colonne = c0;
  }
  return (r0 == r1 && Distance(c0, c1) == 2) || (c0 == c1 && Distance(r0, r1) == 2);
}

inline bool EstMethode5(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  const auto [r0, c0] = c[0];
  const auto [r1, c1] = c[1];
  const auto [r2, c2] = c[2];
  ligne = r0;
  colonne = c0;
  return (r0 == r1 && r0 == r2 && Distance(c0, c1) == 1 && Distance(c1, c2) == 1) ||
         (c0 == c1 && c0 == c2 && Distance(r0, r1) == 1 && Distance(r1, r2) == 1);
}

inline bool EstMethode2(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  const auto [r0, c0] = c[0];
  const auto [r1, c1] = c[1];
  const auto [r2, c2] = c[2];
  const auto [r3, c3] = c[3];
  const bool a = r0 == r1 && c2 == c3 && Distance(c0, c1) == 1 && Distance(r2, r3) == 1;
  const bool b = c0 == c1 && r2 == r3 && Distance(r0, r1) == 1 && Distance(c2, c3) == 1;
  if (r0 == r1) {
    ligne = r0;
    colonne = c2;
  } else {
    ligne = r2;
    colonne = c0;
  }
  return (a || b) && c0 != c2 && r0 != r2;
}

inline bool EstMethode4(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  uint8_t mr, mc;
  const uint8_t sr = EstimerCentre(c, 0, mr);
  const uint8_t sc = EstimerCentre(c, 1, mc);
  if (c[0].Ligne == c[1].Ligne) {
    ligne = c[0].Ligne;
    colonne = mc;
  } else {
    ligne = mr;
    colonne = c[0].Colonne;
  }
  return (sr == 0 && sc == 4) || (sc == 0 && sr == 4);
}

// The length of the block whose window cells are c (2, 3 or 4), the first
// method that fits deciding, with the plain byte's cell in ligne and colonne;
// 0 when no method fits.
inline uint8_t Reconnaitre(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  if (EstMethode1(c, ligne, colonne)) return 2;
  if (EstMethode3(c, ligne, colonne)) return 2;
  if (EstMethode5(c, ligne, colonne)) return 3;
  if (EstMethode2(c, ligne, colonne)) return 4;
  if (EstMethode4(c, ligne, colonne)) return 4;
  return 0;
}

// The same recognition without a branch on the window, for the vector
// stream loop: there the next window's cells depend on this block's plain
// byte anyway, so a predicted branch gains nothing and a mispredicted one,
// which the random methods make frequent, costs the loop's whole chain.
// Every method's test and cell are computed, then the first that fits, in
// Reconnaitre's order, is taken. Same results as Reconnaitre.
namespace sans_saut {

inline unsigned Voisins(unsigned a, unsigned b) {  // Distance 1, as 0 or 1
  const unsigned e = Ecart(a, b);
  return (e == 1) | (e == 15);
}
inline unsigned ADeux(unsigned a, unsigned b) {  // Distance 2, as 0 or 1
  const unsigned e = Ecart(a, b);
  return (e == 2) | (e == 14);
}

}  // namespace sans_saut

[[gnu::always_inline]] inline uint8_t ReconnaitreSansSaut(const TFenetre& c, uint8_t& ligne,
                                                          uint8_t& colonne) {
  using namespace sans_saut;
  const unsigned r0 = c[0].Ligne, r1 = c[1].Ligne, r2 = c[2].Ligne, r3 = c[3].Ligne;
  const unsigned c0 = c[0].Colonne, c1 = c[1].Colonne, c2 = c[2].Colonne, c3 = c[3].Colonne;
  const bool ligne01 = r0 == r1, colonne01 = c0 == c1;

  const bool m1 = !ligne01 & !colonne01;
  const bool m3 = (ligne01 & ADeux(c0, c1)) | (colonne01 & ADeux(r0, r1));
  const bool m5 = (ligne01 & (r0 == r2) & Voisins(c0, c1) & Voisins(c1, c2)) |
                  (colonne01 & (c0 == c2) & Voisins(r0, r1) & Voisins(r1, r2));
  const bool m2 = ((ligne01 & (c2 == c3) & Voisins(c0, c1) & Voisins(r2, r3)) |
                   (colonne01 & (r2 == r3) & Voisins(r0, r1) & Voisins(c2, c3))) &
                  (c0 != c2) & (r0 != r2);
  unsigned mr, mc;
  const unsigned sr = EstimerCentre(r0, r1, r2, r3, mr);
  const unsigned sc = EstimerCentre(c0, c1, c2, c3, mc);
  const bool m4 = ((sr == 0) & (sc == 4)) | ((sc == 0) & (sr == 4));

  // The plain byte's cell by method; each test fixes the axis on row 0 = row 1.
  const unsigned milieuC = (c1 == ((c0 + 2) & 15) ? c0 : c1) + 1;
  const unsigned milieuR = (r1 == ((r0 + 2) & 15) ? r0 : r1) + 1;
  const unsigned cellule1 = r0 << 4 | c1;
  const unsigned cellule3 = ligne01 ? r0 << 4 | (milieuC & 15) : (milieuR & 15) << 4 | c0;
  const unsigned cellule5 = r0 << 4 | c0;
  const unsigned cellule2 = ligne01 ? r0 << 4 | c2 : r2 << 4 | c0;
  const unsigned cellule4 = ligne01 ? r0 << 4 | mc : mr << 4 | c0;

  // The first that fits. Methods 1, 3, 5 and 2 have shallow tests: the
  // choice among them is made by masks, without a branch; only the deeper
  // Methode4, or no method, takes the branch.
  auto choisir = [](bool m, unsigned si, unsigned sinon) {
    return sinon ^ ((si ^ sinon) & (0u - m));
  };
  unsigned longueur, cellule;
  if (m1 | m3 | m5 | m2) [[likely]] {
    cellule = choisir(m5, cellule5, cellule2);
    cellule = choisir(m3, cellule3, cellule);
    cellule = choisir(m1, cellule1, cellule);
    longueur = choisir(m5, 3, 4);
    longueur = choisir(m1 | m3, 2, longueur);
  } else {
    longueur = m4 ? 4 : 0, cellule = cellule4;
  }
  ligne = static_cast<uint8_t>(cellule >> 4);
  colonne = static_cast<uint8_t>(cellule & 15);
  return static_cast<uint8_t>(longueur);
}

}  // namespace reconnaissance
}  // namespace rzq
