// The five encoding methods as cell layouts.
//
// Each method draws its offsets with tirer (tirer(n) is Hasard(n), or the
// same draw read by a loop from the generator's batch) from the plain byte's
// cell (ligne L, colonne C) and names the cells whose values make the block,
// in block order. Filling the block from those cells is left to the caller,
// so that the per-byte encoder (TRZQChiffre) and every form of the stream
// kernel (noyau/) share the methods and their draws, which are part of the
// cipher stream; the kernel's loops read them from a table built from them
// (TTableMethodes). The block lengths are stated here too, for the decoder's
// recognition (RZQReconnaissance.h).
#pragma once

#include <cstdint>

#include "RZQTools.h"

namespace rzq {

// The cells of one block: byte i (from the low end) names the cell of block
// byte i; bytes past Longueur are 0.
struct TBlocCellules {
  uint32_t Cellules;
  uint8_t Longueur;  // 2, 3 or 4
};

namespace methodes {

// The number of methods. The programs number them 1 to 5; in the core, a
// method's numero is its number minus one (0 to 4), here as in the encoder's
// slots, the kernel and the recognition (RZQReconnaissance.h).
inline constexpr int kNombre = 5;
// Block length of each method.
inline constexpr uint8_t kLongueurs[kNombre] = {2, 4, 2, 4, 3};

constexpr uint32_t Cellule(unsigned ligne, unsigned colonne) {
  return ((ligne & 15) << 4) | (colonne & 15);
}

// The cell at offset d from (L, C) along the row when leLongDeLaLigne, down
// the column otherwise; computed without a branch on the random choice.
constexpr uint32_t Decalee(unsigned L, unsigned C, unsigned d, bool leLongDeLaLigne) {
  return Cellule(L + d * !leLongDeLaLigne, C + d * leLongDeLaLigne);
}

// Methode4's offsets: 1 and 2 on one side of the plain cell, 14 and 15 (-2,
// -1) on the other; and the partner of each (1 with 2, 14 with 15).
inline constexpr uint8_t kDecalages[4] = {1, 2, 14, 15};
inline constexpr uint8_t kPartenaires[4] = {2, 1, 15, 14};

// Two cells: k columns along the row, j rows down the column (k, j in 1..14).
template <typename TTirer>
[[gnu::always_inline]] constexpr TBlocCellules Methode1(TTirer& tirer, unsigned L, unsigned C) {
  const unsigned k = tirer(14) + 1u;
  const unsigned j = tirer(14) + 1u;
  return {Cellule(L, C + k) | Cellule(L + j, C) << 8, kLongueurs[0]};
}

// Four cells: two neighbours k along the row, two neighbours j down the
// column (k, j in 1..13).
template <typename TTirer>
[[gnu::always_inline]] constexpr TBlocCellules Methode2(TTirer& tirer, unsigned L, unsigned C) {
  const unsigned k = tirer(13) + 1u;
  const unsigned j = tirer(13) + 1u;
  return {Cellule(L, C + k) | Cellule(L, C + k + 1) << 8 | Cellule(L + j, C) << 16 |
              Cellule(L + j + 1, C) << 24,
          kLongueurs[1]};
}

// Two cells: the plain cell's neighbours on either side, along the row or
// down the column, in a random order.
template <typename TTirer>
[[gnu::always_inline]] constexpr TBlocCellules Methode3(TTirer& tirer, unsigned L, unsigned C) {
  const bool leLongDeLaLigne = tirer(2) == 1;  // else down the column
  const unsigned e = tirer(2) == 1 ? 1 : 15;
  return {Decalee(L, C, e, leLongDeLaLigne) | Decalee(L, C, 16 - e, leLongDeLaLigne) << 8,
          kLongueurs[2]};
}

// Four cells: two neighbours on one side (offsets 1, 2) and two on the other
// (14, 15), each pair in a random order, along the row or down the column.
template <typename TTirer>
[[gnu::always_inline]] constexpr TBlocCellules Methode4(TTirer& tirer, unsigned L, unsigned C) {
  // The first pick takes one side; the second draws until it lands on the
  // other (entries 0, 1 lie on one side of the table, 2, 3 on the other).
  const uint8_t premier = tirer(4);
  uint8_t second;
  do {
    second = tirer(4);
  } while (((second ^ premier) & 2) == 0);
  const bool leLongDeLaLigne = tirer(2) == 1;
  return {Decalee(L, C, kDecalages[premier], leLongDeLaLigne) |
              Decalee(L, C, kPartenaires[premier], leLongDeLaLigne) << 8 |
              Decalee(L, C, kDecalages[second], leLongDeLaLigne) << 16 |
              Decalee(L, C, kPartenaires[second], leLongDeLaLigne) << 24,
          kLongueurs[3]};
}

// Three cells: the plain cell and its next two, along the row or down the
// column.
template <typename TTirer>
[[gnu::always_inline]] constexpr TBlocCellules Methode5(TTirer& tirer, unsigned L, unsigned C) {
  const bool leLongDeLaLigne = tirer(2) == 1;
  return {Decalee(L, C, 0, leLongDeLaLigne) | Decalee(L, C, 1, leLongDeLaLigne) << 8 |
              Decalee(L, C, 2, leLongDeLaLigne) << 16,
          kLongueurs[4]};
}

// Method numero + 1 (numero 0 to 4) on the plain cell (L, C).
template <typename TTirer>
[[gnu::always_inline]] constexpr TBlocCellules Methode(TTirer& tirer, uint8_t numero, unsigned L,
                                                       unsigned C) {
  switch (numero) {
    case 0:
      return Methode1(tirer, L, C);
    case 1:
      return Methode2(tirer, L, C);
    case 2:
      return Methode3(tirer, L, C);
    case 3:
      return Methode4(tirer, L, C);
    default:
      return Methode5(tirer, L, C);
  }
}

// The methods as a table, for the stream kernel's loops (noyau/), where a
// mispredicted branch on the random method costs more than a look-up: each
// method's cells as offsets from the plain byte's cell, row and column each
// modulo 16, by the values of its draws. Built at compile time by running the methods
// themselves from cell 0, which also checks the draws' bounds and counts
// stated here against theirs.
class TTableMethodes {
 public:
  consteval TTableMethodes();

  // Method numero + 1 on the plain byte's cell from the three generator
  // outputs u0, u1, u2 that its draws would take next, without a branch on
  // the method. Returns the number of outputs the method drew (bloc is then
  // its block), or 0 when Methode4's second pick lands on the first one's
  // side and so would draw again: the caller then runs Methode with its draws.
  [[gnu::always_inline]] uint8_t Lire(uint8_t numero, unsigned cellule, uint32_t u0, uint32_t u1,
                                      uint32_t u2, TBlocCellules& bloc) const {
    const unsigned premier4 = Borner(u0, kBornes[3]), second4 = Borner(u1, kBornes[3]);
    const unsigned rang[kNombre] = {Rang2(0, u0, u1), Rang2(1, u0, u1), Rang2(2, u0, u1),
                                    Rang2(3, u0, u1) * kSens4 + Borner(u2, kSens4),
                                    Borner(u0, kBornes[4])};
    const uint32_t d = Decalages[kDebut[numero] + rang[numero]];
    const uint32_t c = cellule * 0x01010101u;  // the plain byte's cell in each byte
    bloc = {(((c & 0xF0F0F0F0u) + (d & 0xF0F0F0F0u)) & 0xF0F0F0F0u) |
                (((c & 0x0F0F0F0Fu) + (d & 0x0F0F0F0Fu)) & 0x0F0F0F0Fu),
            kLongueurs[numero]};
    const bool repioche = numero == 3 && ((premier4 ^ second4) & 2) == 0;
    return repioche ? 0 : kTirages[numero];
  }

 private:
  // The bound of each method's draws (each of its draws has it, but the
  // last of Methode4, kSens4), their number (Methode4's when its second pick
  // lands on the other side at once), and each method's first entry in the
  // table, which holds every combination of their values.
  static constexpr uint16_t kBornes[kNombre] = {14, 13, 2, 4, 2};
  static constexpr uint16_t kSens4 = 2;
  static constexpr uint8_t kTirages[kNombre] = {2, 2, 2, 3, 1};
  static constexpr unsigned kTailles[kNombre] = {kBornes[0] * kBornes[0], kBornes[1] * kBornes[1],
                                                 kBornes[2] * kBornes[2],
                                                 kBornes[3] * kBornes[3] * kSens4, kBornes[4]};
  static constexpr unsigned kDebut[kNombre] = {
      0, kTailles[0], kTailles[0] + kTailles[1], kTailles[0] + kTailles[1] + kTailles[2],
      kTailles[0] + kTailles[1] + kTailles[2] + kTailles[3]};

  // The rank of the first two draws' values of method m + 1.
  static constexpr unsigned Rang2(int m, uint32_t u0, uint32_t u1) {
    return Borner(u0, kBornes[m]) * kBornes[m] + Borner(u1, kBornes[m]);
  }

  uint32_t Decalages[kDebut[kNombre - 1] + kTailles[kNombre - 1]] = {};
};

consteval TTableMethodes::TTableMethodes() {
  // Draws the values V in order, checking each bound against the method's.
  struct TValeurs {
    unsigned V[3];
    uint16_t Bornes[3];
    uint8_t Tirees = 0;
    constexpr uint8_t operator()(uint16_t n) {
      if (Tirees == 3 || n != Bornes[Tirees]) throw "a bound differs from the method's";
      return static_cast<uint8_t>(V[Tirees++]);
    }
  };
  // Runs method m + 1 from cell 0 on the values v and files its offsets.
  const auto ranger = [this](int m, unsigned rang, TValeurs v) {
    const TBlocCellules bloc = Methode(v, static_cast<uint8_t>(m), 0, 0);
    if (v.Tirees != kTirages[m] || bloc.Longueur != kLongueurs[m]) throw "a count differs";
    Decalages[kDebut[m] + rang] = bloc.Cellules;
  };
  for (int m = 0; m < 3; ++m) {
    for (unsigned a = 0; a < kBornes[m]; ++a) {
      for (unsigned b = 0; b < kBornes[m]; ++b) {
        ranger(m, Rang2(m, a, b), {{a, b, 0}, {kBornes[m], kBornes[m], 0}});
      }
    }
  }
  for (unsigned a = 0; a < kBornes[3]; ++a) {
    for (unsigned b = 0; b < kBornes[3]; ++b) {
      if (((a ^ b) & 2) == 0) continue;  // a second pick on the first one's side: drawn again
      for (unsigned c = 0; c < kSens4; ++c) {
        ranger(3, Rang2(3, a, b) * kSens4 + c, {{a, b, c}, {kBornes[3], kBornes[3], kSens4}});
      }
    }
  }
  for (unsigned a = 0; a < kBornes[4]; ++a) ranger(4, a, {{a, 0, 0}, {kBornes[4], 0, 0}});
}

inline constexpr TTableMethodes kTableMethodes;

// Method numero + 1 on the plain byte's cell, its draws read by lecteur: from
// the table, with no branch on the method, unless Methode4 draws again or the
// batch holds fewer than three outputs.
[[gnu::always_inline]] inline TBlocCellules MethodeSansSaut(TIARand::TLecteurLots& lecteur,
                                                            uint8_t numero, uint8_t cellule) {
  TBlocCellules bloc;
  uint8_t tirages = 0;
  if (lecteur.Disponibles() >= 3) [[likely]] {
    tirages = kTableMethodes.Lire(numero, cellule, lecteur.Apercu(0), lecteur.Apercu(1),
                                  lecteur.Apercu(2), bloc);
  }
  if (tirages != 0) [[likely]] {
    lecteur.Sauter(tirages);
    return bloc;
  }
  TTirageLot tirage{lecteur};
  return Methode(tirage, numero, cellule >> 4, cellule & 15);
}

}  // namespace methodes
}  // namespace rzq
