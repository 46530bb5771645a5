// TRZQGrille: the shared state of the cipher.
//
// A 16 x 16 grid whose cells hold every byte value once, with the exchange table
// and the walk table that drive its evolution after every plain byte. Base class
// of the encoder (TRZQChiffre) and of the decoder (TRZQDechiffre). Owns both
// tables for its whole life; the cells and tables are key material, wiped on
// destruction. One thread at a time.
//
// Looking a value up (Position) is constant time: the grid keeps, beside its
// cells, the inverse index value -> cell, updated by every swap, and knows
// exactly whether its cells form a permutation (Intacte): its own operations
// only swap cells or copy a whole grid, and the writes that could break the
// invariant (EcrireCase and DefinirGrille, for tests and fault injection)
// recount the cells. So Verifier on a sound grid costs a flag test, and a
// damaged grid gets the full count and its report; Position falls back there
// to the plain scan and keeps its exact meaning: the lowest cell that holds the
// value, or an error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "RZQEchange.h"
#include "RZQPermutations.h"
#include "RZQTools.h"

namespace rzq {

// Position of a cell: Ligne = index div 16, Colonne = index mod 16. Held as one
// 16-bit little-endian value, Ligne is the low byte.
struct TCoordonnees {
  uint8_t Ligne;
  uint8_t Colonne;
};

class TRZQGrille {
 public:
  // Draws, in this order: the grid's shuffle, the exchange table, the walk table.
  TRZQGrille();
  ~TRZQGrille();
  TRZQGrille(const TRZQGrille&) = delete;
  TRZQGrille& operator=(const TRZQGrille&) = delete;

  // Secure mode: every Evoluer ends with Verifier. Not part of the phase.
  bool ModeSecurise = false;

  // Resets the cells to the identity, then 256 random swaps (as the exchange table).
  void Melanger();

  // Lowest cell index that holds the value; ERZQException when none does.
  uint8_t Position(uint8_t valeur) const {
    return Intacte ? Index[valeur] : PositionParBalayage(valeur);
  }
  TCoordonnees Coordonnees(uint8_t valeur) const {
    const uint8_t p = Position(valeur);
    return {static_cast<uint8_t>(p >> 4), static_cast<uint8_t>(p & 15)};
  }
  // Value of the cell (ligne, colonne); both must already lie in 0..15.
  uint8_t Case(uint8_t ligne, uint8_t colonne) const { return Grille[ligne * 16 + colonne]; }
  // Swaps the contents of cells a and b.
  void Echanger(uint8_t a, uint8_t b) {
    const uint8_t va = Grille[a];
    const uint8_t vb = Grille[b];
    Grille[a] = vb;
    Grille[b] = va;
    if (Intacte) {
      Index[vb] = a;
      Index[va] = b;
    }
  }

  // Overwrites the grid and both tables with the source's; ModeSecurise is kept.
  void Copier(const TRZQGrille& source);
  // True when the grid, the exchange table and the walk table are all identical.
  bool EnPhase(const TRZQGrille& autre) const;
  // ERZQException with the report of missing and duplicate values when the
  // grid is not a permutation.
  void Verifier() const;

  // Per-byte evolution with the plain byte: exchange step, walk, then Verifier
  // in secure mode. Makes no draw.
  void Evoluer(uint8_t b) {
    Echanger(Position(b), Echange->Valeur(b));
    Permuter(b);
    if (ModeSecurise) Verifier();
  }
  // Applies walk descriptor b.
  void Permuter(uint8_t b) {
    // A copy of the descriptor: the writes to the cells cannot alias it.
    const TPermutation d = Permutations->Lire(b);
    const TPas s1 = Parcours(d.Segment1), s2 = Parcours(d.Segment2);
    for (unsigned i = 0; i < d.Longueur; ++i) {
      Echanger(static_cast<uint8_t>(s1.debut + i * s1.pas),
               static_cast<uint8_t>(s2.debut + i * s2.pas));
    }
  }
  // Cell index of step i of the segment.
  static uint8_t Adresse(uint8_t i, const TSegment& s) {
    return s.Sens == 0 ? static_cast<uint8_t>(s.Rang * 16 + s.Debut + i)
                       : static_cast<uint8_t>((s.Debut + i) * 16 + s.Rang);
  }

  // Read access to the state, for callers that compare states.
  uint8_t Valeur(uint8_t index) const { return Grille[index]; }
  const TRZQEchange& TableEchange() const { return *Echange; }
  const TRZQPermutations& TablePermutations() const { return *Permutations; }

  // Writes that may break the invariant: for tests and fault injection only.
  void EcrireCase(uint8_t index, uint8_t valeur);
  void DefinirGrille(std::span<const uint8_t, 256> cellules);
  void EcrireEchange(uint8_t index, uint8_t valeur) { Echange->Table[index] = valeur; }
  void EcrirePermutation(uint8_t index, const TPermutation& d) { Permutations->Table[index] = d; }

 private:
  // First cell and stride of a segment: step i is at debut + i * pas, which is
  // Adresse(i, s). Computed without a branch on Sens: the walk descriptors are
  // random, so such a branch would be mispredicted half the time.
  struct TPas {
    unsigned debut, pas;
  };
  static TPas Parcours(const TSegment& s) {
    const unsigned masque = 0u - s.Sens;  // all ones down a column
    const unsigned croise = (s.Rang ^ s.Debut) & masque;
    return {(s.Rang ^ croise) * 16 + (s.Debut ^ croise), 1 + 15 * unsigned{s.Sens}};
  }

  uint8_t PositionParBalayage(uint8_t valeur) const;
  // Rebuilds the inverse index after a raw write; Intacte tells whether the
  // cells form a permutation.
  void Reindexer();
  // Counts the cells of a grid that is not a permutation and raises the report
  // of its missing and duplicate values.
  [[noreturn]] void SignalerGrilleInvalide() const;

  uint8_t Grille[256];
  uint8_t Index[256];  // value -> cell, valid while Intacte
  bool Intacte = false;
  // Held in place (no indirection on the per-byte path), created in the
  // constructor's body so that they draw after the grid's shuffle.
  std::optional<TRZQEchange> Echange;
  std::optional<TRZQPermutations> Permutations;
};

}  // namespace rzq
