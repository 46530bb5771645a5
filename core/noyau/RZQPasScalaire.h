// The grid in memory, the representation of the kernel's scalar forms, whose
// steps and loops are written once (RZQPasNoyau.h): a form's file makes its
// row with its grid check (Forme), which the loops call after every byte in
// secure mode.
//
// The loops make no call but the secure check: the encoder's draws are read
// from the generator's batch reader, whose next batch is computed a few
// outputs per byte beside the loop. The random choices that a branch would
// mispredict are looked up instead: the method's cells are read from the
// methods' table. Each walk runs its own number of swaps, entered by one jump
// on its length (Evoluer). The recognition keeps its chain of tests, on the
// cells' relations read from a table (reconnaissance::Reconnaitre): measured here,
// asking every test costs more than the branches it mispredicts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RZQNoyau.h"
#include "RZQPasNoyau.h"

namespace rzq::formes::scalaire {

// Evoluer on a sound grid (EvoluerCellules), the walk as its first
// longueur swaps (at most 16). The loop enters the unrolled chain of 16 swaps
// at the entry that leaves exactly longueur of them: the mispredicted jump
// costs less than the no-op swaps past the walk (4 stores each; a walk has 10
// swaps on average, and the stores are what bounds the chain).
[[gnu::always_inline]] inline void Evoluer(uint8_t* grille, uint8_t* index, std::size_t p,
                                           std::size_t e, const TParcoursCouples& parcours,
                                           unsigned longueur) {
  EvoluerCellules(grille, index, p, e, [&parcours, longueur](auto echanger) RZQ_EN_LIGNE {
    const unsigned n = longueur < 16 ? longueur : 16;
    // Entry k of the chain is swap k - (16 - n): entry 16 - n is swap 0.
    const uint8_t* const x = parcours.X + n;
    const uint8_t* const y = parcours.Y + n;
    switch (16 - n) {
#define RZQ_ECHANGE(k)              \
  case k:                           \
    echanger(x[k - 16], y[k - 16]); \
    [[fallthrough]];
      RZQ_ECHANGE(0)
      RZQ_ECHANGE(1)
      RZQ_ECHANGE(2)
      RZQ_ECHANGE(3)
      RZQ_ECHANGE(4)
      RZQ_ECHANGE(5)
      RZQ_ECHANGE(6)
      RZQ_ECHANGE(7)
      RZQ_ECHANGE(8)
      RZQ_ECHANGE(9)
      RZQ_ECHANGE(10)
      RZQ_ECHANGE(11)
      RZQ_ECHANGE(12)
      RZQ_ECHANGE(13)
      RZQ_ECHANGE(14)
      RZQ_ECHANGE(15)
#undef RZQ_ECHANGE
      default:
        break;
    }
  });
}

// The same with plain byte b standing in cell p of etat's grid.
[[gnu::always_inline]] inline void Evoluer(const TEtatNoyau& etat, uint8_t b, uint8_t p) {
  Evoluer(etat.Grille, etat.Index, p, etat.Echange[b], etat.Couples[b],
          etat.Permutations[b].Longueur);
}

// The grid in memory (RZQPasNoyau.h), read and written in place through the
// state; Controle is the form's grid check.
template <TControleGrille Controle>
struct TGrilleMemoire {
  using TCellule = uint8_t;
  using TMemoire = TSansMemoire;
  const TEtatNoyau& Etat;

  [[gnu::always_inline]] TGrilleMemoire(const TEtatNoyau& etat, const TMemoire&) : Etat(etat) {}
  [[gnu::always_inline]] void Rendre(const TEtatNoyau&) const {}  // already there

  [[gnu::always_inline]] static uint8_t Numero(uint8_t p) { return p; }
  [[gnu::always_inline]] static uint8_t CelluleNumero(uint8_t p) { return p; }
  [[gnu::always_inline]] uint8_t Cellule(uint8_t b) const { return Etat.Index[b]; }
  [[gnu::always_inline]] uint8_t Valeur(uint8_t p) const { return Etat.Grille[p]; }
  [[gnu::always_inline]] uint32_t Valeurs(uint32_t cellules) const {
    uint32_t octets = 0;
    for (int k = 0; k < 4; ++k) {
      octets |= uint32_t{Etat.Grille[static_cast<uint8_t>(cellules >> (8 * k))]} << (8 * k);
    }
    return octets;
  }
  [[gnu::always_inline]] void CellulesFenetre(const uint8_t* fenetre, unsigned (&c)[4]) const {
    for (int k = 0; k < 4; ++k) c[k] = Etat.Index[fenetre[k]];
  }

  [[gnu::always_inline]] void Evoluer(uint8_t b, uint8_t p) const { scalaire::Evoluer(Etat, b, p); }
  [[gnu::always_inline]] bool ControleSecurise() const {
    return !Etat.Securise || Controle(Etat.Grille, Etat.Index);
  }
};

// The row of a scalar form whose grid check is Controle.
template <TControleGrille Controle>
constexpr TFormeNoyau Forme(const char* nom, TProcesseurApte requise) {
  return {.Nom = nom,
          .Requise = requise,
          .Parcours = TLectureParcours::Couples,
          .ChiffrerLot = ChiffrerLot<TGrilleMemoire<Controle>>,
          .DechiffrerLot = DechiffrerLot<TGrilleMemoire<Controle>>,
          .ChiffrerOctets = ChiffrerOctets<TGrilleMemoire<Controle>>,
          .DechiffrerOctets = DechiffrerOctets<TGrilleMemoire<Controle>>,
          .Controle = Controle};
}

}  // namespace rzq::formes::scalaire
