// TRZQEchange: the exchange table of a grid, a permutation of the 256 byte
// values drawn once at creation. For a plain byte b, Valeur(b) is the cell with
// which the cell holding b is swapped (Evoluer). Owned by TRZQGrille; key
// material, wiped on destruction.
#pragma once

#include <cstdint>

#include "RZQCrochetTest.h"

namespace rzq {

class TRZQEchange {
 public:
  TRZQEchange();  // Initialiser, then Melanger
  ~TRZQEchange();
  TRZQEchange(const TRZQEchange&) = delete;
  TRZQEchange& operator=(const TRZQEchange&) = delete;

  // Table[i] := i; no draws.
  void Initialiser();
  // 256 random swaps: a := Hasard(256), b := Hasard(256) redrawn while b = a.
  void Melanger();
  void Copier(const TRZQEchange& source);
  bool Comparer(const TRZQEchange& autre) const;
  uint8_t Valeur(uint8_t index) const { return Table[index]; }
  // The 256 entries, for the stream kernel (noyau/).
  const uint8_t* Donnees() const { return Table; }

 private:
  friend struct TAccesTest<TRZQEchange>;  // tests write entries (RZQCrochetTest.h)
  uint8_t Table[256];
};

}  // namespace rzq
