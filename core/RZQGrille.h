// TRZQGrille: the shared state of the cipher.
//
// A 16 x 16 grid whose cells hold every byte value once, with the exchange table
// and the walk table that drive its evolution after every plain byte. Base class
// of the encoder (TRZQChiffre) and of the decoder (TRZQDechiffre). Owns both
// tables for its whole life; the cells and tables are key material: built with
// new, a grid lives in a secret region of its own (RZQMemoireSecrete.h), its
// walks' derived forms in others, all wiped on release. One thread at a time.
//
// Beside its cells the grid keeps the inverse index value -> cell, updated by
// every swap, so that looking a value up costs one read and one compare: the
// index's answer is taken only when the cell it names holds the value, and
// otherwise the plain scan decides. Nothing kept beside the cells is trusted:
// Verifier checks the cells and the index together on every call (RZQControle),
// so a stray write into either is caught at the next check.
#pragma once

#include <cstdint>

#include "RZQCrochetTest.h"
#include "RZQEchange.h"
#include "RZQParcours.h"
#include "RZQPermutations.h"
#include "RZQTools.h"

namespace rzq {

struct TEtatNoyau;
struct TFormeNoyau;
enum class TLectureParcours : uint8_t;

// Raised by Verifier when the cells still hold every value once but the
// inverse index no longer names their cells.
inline constexpr const char* kMessageIndexFaux =
    "L'index de la grille ne correspond plus à ses cellules";

class TRZQGrille : public TObjetSecret {
 public:
  // Draws, in this order: the grid's shuffle, the exchange table, the walk table.
  TRZQGrille();
  ~TRZQGrille();
  TRZQGrille(const TRZQGrille&) = delete;
  TRZQGrille& operator=(const TRZQGrille&) = delete;

  // Secure mode: every Evoluer ends with Verifier. Not part of the phase.
  bool ModeSecurise = false;

  // The form of the kernel (noyau/RZQNoyau.h) that this grid's streams,
  // byte loops and checks run in: until it is given one, the form in use.
  // Raises Exception when this processor cannot run it. Not part of the
  // phase; Copier keeps it.
  void UtiliserForme(const TFormeNoyau& forme);
  const TFormeNoyau& Forme() const;

  // A cell index that holds the value (on a sound grid, the only one; on a
  // grid that a test wrote through TAccesTest, the lowest); ERZQException when none does.
  uint8_t Position(uint8_t valeur) const {
    const uint8_t p = Cases.Index[valeur];
    if (Cases.Grille[p] == valeur) [[likely]]
      return p;
    return PositionParBalayage(valeur);
  }
  TCoordonnees Coordonnees(uint8_t valeur) const {
    const uint8_t p = Position(valeur);
    return {static_cast<uint8_t>(p >> 4), static_cast<uint8_t>(p & 15)};
  }
  // Value of the cell (ligne, colonne); both must already lie in 0..15.
  uint8_t Case(uint8_t ligne, uint8_t colonne) const { return Cases.Grille[ligne * 16 + colonne]; }
  // Swaps the contents of cells a and b.
  void Echanger(uint8_t a, uint8_t b) { Cases.Echanger(a, b); }

  // Overwrites the grid and both tables with the source's; ModeSecurise is kept.
  void Copier(const TRZQGrille& source);
  // True when the grid, the exchange table and the walk table are all identical.
  bool EnPhase(const TRZQGrille& autre) const;
  // ERZQException with the report of missing and duplicate values when the
  // cells are not a permutation, or with kMessageIndexFaux when they are but
  // the index no longer matches them. Reads the cells and the index whole.
  void Verifier() const;

  // Per-byte evolution with the plain byte: exchange step, walk, then Verifier
  // in secure mode. Makes no draw.
  void Evoluer(uint8_t b) {
    EvoluerCellules(Cases.Grille, Cases.Index, Position(b), Echange.Valeur(b),
                    [this, b](auto echanger) { Parcourir(Permutations.Lire(b), echanger); });
    if (ModeSecurise) Verifier();
  }

 protected:
  // The self-test's byte loop runs the kernel on an encoder and a decoder.
  friend class TBoucleOctets;
  // The stream kernel (noyau/RZQNoyau.h) may run on the grid: true when it is
  // sound.
  bool NoyauPossible() const;
  // The state and tables the kernel's form works on for one batch; the walk
  // table as the form reads it is built at the first call after a change of
  // the walk table.
  TEtatNoyau EtatNoyau(TLectureParcours parcours);
  // Raises the report of a grid that failed the check: its missing and
  // duplicate values, or the index's message.
  [[noreturn]] void SignalerGrilleInvalide() const;

 private:
  // Tests read the cells and tables and write faults into them (RZQCrochetTest.h).
  friend struct TAccesTest<TRZQGrille>;

  uint8_t PositionParBalayage(uint8_t valeur) const;
  const TFormeNoyau* FormeDonnee = nullptr;  // nullptr: the form in use

  // Drops the walk table's derived forms after a change of the walk table.
  void OublierParcours() {
    ParcoursComposes = TTableParcours();
    ParcoursCouples = TTableCouples();
  }
  // The cells and their inverse index.
  struct TCases {
    // The identity, then 256 random swaps (as the exchange table).
    TCases();
    ~TCases();
    void Echanger(uint8_t a, uint8_t b) { TEchangeCellules{Grille, Index}(a, b); }
    alignas(64) uint8_t Grille[256];
    alignas(64) uint8_t Index[256];  // value -> cell
  };

  // Built in this order, which is the order of their draws: the cells'
  // shuffle, then the exchange table, then the walk table.
  TCases Cases;
  TRZQEchange Echange;
  TRZQPermutations Permutations;
  // The walk table's composed walks and its swaps, for the kernel's forms that
  // read them; each empty until used.
  TTableParcours ParcoursComposes;
  TTableCouples ParcoursCouples;
};

}  // namespace rzq
