// The core's private state as tests read and write it: TAccesTest
// (RZQCrochetTest.h) for the grid and its two tables, the generator, the
// choice of the kernel's form and the decoder's kept stream buffers. For the tests of every part;
// no library includes it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "IARand.h"
#include "RZQCrochetTest.h"
#include "RZQDechiffre.h"
#include "RZQEchange.h"
#include "RZQGrille.h"
#include "RZQPermutations.h"
#include "RZQTamponSecret.h"
#include "noyau/RZQNoyau.h"

namespace rzq {

template <>
struct TAccesTest<TRZQEchange> {
  static void Ecrire(TRZQEchange& t, uint8_t index, uint8_t valeur) { t.Table[index] = valeur; }
};

template <>
struct TAccesTest<TRZQPermutations> {
  static void Ecrire(TRZQPermutations& t, uint8_t index, const TPermutation& d) {
    t.Table[index] = d;
  }
};

// Reads of a grid's cells and tables, and faults written into them; an
// encoder or a decoder is passed as its grid.
template <>
struct TAccesTest<TRZQGrille> {
  static uint8_t Valeur(const TRZQGrille& g, uint8_t index) { return g.Cases.Grille[index]; }
  static const TRZQEchange& TableEchange(const TRZQGrille& g) { return g.Echange; }
  static const TRZQPermutations& TablePermutations(const TRZQGrille& g) { return g.Permutations; }

  // Writes that may break the invariant and tell the grid: its index is
  // rebuilt (each value to its lowest cell), its walks' derived forms dropped.
  static void EcrireCase(TRZQGrille& g, uint8_t index, uint8_t valeur) {
    g.Cases.Grille[index] = valeur;
    Reindexer(g);
  }
  static void DefinirGrille(TRZQGrille& g, std::span<const uint8_t, 256> cellules) {
    std::memcpy(g.Cases.Grille, cellules.data(), sizeof g.Cases.Grille);
    Reindexer(g);
  }
  static void EcrireEchange(TRZQGrille& g, uint8_t index, uint8_t valeur) {
    TAccesTest<TRZQEchange>::Ecrire(g.Echange, index, valeur);
  }
  static void EcrirePermutation(TRZQGrille& g, uint8_t index, const TPermutation& d) {
    TAccesTest<TRZQPermutations>::Ecrire(g.Permutations, index, d);
    g.OublierParcours();
  }

  // Stray writes: they change one cell, or one entry of the index, as a write
  // that bypassed every method would, without telling the grid.
  static void EcraserCase(TRZQGrille& g, uint8_t index, uint8_t valeur) {
    g.Cases.Grille[index] = valeur;
  }
  static void EcraserIndex(TRZQGrille& g, uint8_t valeur, uint8_t cellule) {
    g.Cases.Index[valeur] = cellule;
  }

 private:
  // Downwards, so that the lowest cell of a value written twice wins; a value
  // that no cell holds keeps an entry that names a cell without it.
  static void Reindexer(TRZQGrille& g) {
    for (int i = 255; i >= 0; --i) g.Cases.Index[g.Cases.Grille[i]] = static_cast<uint8_t>(i);
  }
};

template <>
struct TAccesTest<TIARand> {
  // Loads the next outputs (at most 256): Next hands them out in order, then
  // goes on from the memory as usual, so that a test scripts the draws.
  static void ChargerSorties(TIARand& g, std::span<const uint32_t> sorties) {
    const int n = static_cast<int>(std::min<std::size_t>(sorties.size(), TIARand::kTaille));
    for (int i = 0; i < n; ++i) g.Results[n - 1 - i] = sorties[i];
    g.Remaining = n;
  }
  static int32_t RemainingCount(const TIARand& g) { return g.Remaining; }
  static int32_t SeedPosition(const TIARand& g) { return g.SeedIndex; }
  // Byte k of the seed area.
  static uint8_t SeedByte(const TIARand& g, int k) {
    return static_cast<uint8_t>(g.Results[k / 4] >> (8 * (k % 4)));
  }
};

template <>
struct TAccesTest<TChoixFormeNoyau> {
  // Forgets the form in use, so that the next FormeNoyauEnUsage picks it again
  // from RZQ_FORM. While no stream call runs.
  static void Oublier() { TChoixFormeNoyau::EnUsage.store(nullptr, std::memory_order_release); }
};

template <>
struct TAccesTest<TLotSecret> {
  // A region is held and every byte of it is zero.
  static bool Efface(const TLotSecret& lot) {
    return lot.Taille > 0 &&
           std::all_of(lot.Octets, lot.Octets + lot.Taille, [](uint8_t o) { return o == 0; });
  }
};

template <>
struct TAccesTest<TRZQDechiffre> {
  // DechiffrerFlux's kept buffers are held and hold only zeros.
  static bool LotsEffaces(const TRZQDechiffre& d) {
    return TAccesTest<TLotSecret>::Efface(d.LotChiffre) &&
           TAccesTest<TLotSecret>::Efface(d.LotClair);
  }
};

namespace test {
using TAccesGrille = TAccesTest<TRZQGrille>;
using TAccesGenerateur = TAccesTest<TIARand>;
}  // namespace test

}  // namespace rzq
