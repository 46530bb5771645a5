// The kernel's scalar loops (RZQNoyau.h), for the forms that hold the grid in
// memory and differ only in their grid check: the encoder's step and the
// decoder's step, each written once, and the stream batches and byte-test
// passes built on them. A form's file instantiates them with its check, which
// the loops call after every byte in secure mode.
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
#include <cstring>

#include "RZQFenetreIteration.h"
#include "RZQMethodes.h"
#include "RZQNoyau.h"
#include "RZQReconnaissance.h"
#include "RZQTools.h"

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

// The check in secure mode: false when it fails.
template <TControleGrille Controle>
[[gnu::always_inline]] inline bool Sain(const TEtatNoyau& etat) {
  return !etat.Securise || Controle(etat.Grille, etat.Index);
}

// The evolution, then the check.
template <TControleGrille Controle>
[[gnu::always_inline]] inline bool EvoluerSain(const TEtatNoyau& etat, uint8_t b, uint8_t p) {
  Evoluer(etat, b, p);
  return Sain<Controle>(etat);
}

// The encoder's step on plain byte b: the method slot and the method's
// draws, read from lecteur; the block's four cells' values in octets, low
// byte first (past the block, whatever cells the table names); the count;
// then the evolution, pas steps of the generator's next batch (work for the
// processor while the evolution's stores reach the cache that the check
// reads), and the check. Returns the block's length, or 0 when the check
// fails.
template <TControleGrille Controle>
[[gnu::always_inline]] inline uint8_t Chiffrer(const TEtatNoyau& etat,
                                               TIARand::TLecteurLots& lecteur,
                                               const uint8_t* numeros, uint64_t* comptes, uint8_t b,
                                               uint32_t& octets, int pas) {
  TTirageLot tirage{lecteur};
  const uint8_t numero = numeros[tirage(methodes::kNombre)];
  const uint8_t p = etat.Index[b];
  const TBlocCellules bloc = methodes::MethodeSansSaut(lecteur, numero, p);
  octets = 0;
  for (int k = 0; k < 4; ++k) {
    octets |= uint32_t{etat.Grille[static_cast<uint8_t>(bloc.Cellules >> (8 * k))]} << (8 * k);
  }
  ++comptes[numero];
  Evoluer(etat, b, p);
  lecteur.Avancer(pas);
  return Sain<Controle>(etat) ? bloc.Longueur : 0;
}

// The decoder's recognition of the window at fenetre: the length of its block
// (0 when no method fits), the plain byte in octet and its cell in p. Changes
// nothing; the step ends with EvoluerSain on the byte and its cell.
[[gnu::always_inline]] inline uint8_t Reconnaitre(const TEtatNoyau& etat, const uint8_t* fenetre,
                                                  uint8_t& octet, uint8_t& p) {
  const uint8_t* const index = etat.Index;
  unsigned cellule;
  const uint8_t longueur = reconnaissance::Reconnaitre(
      index[fenetre[0]], index[fenetre[1]], index[fenetre[2]], index[fenetre[3]], cellule);
  p = static_cast<uint8_t>(cellule);
  octet = etat.Grille[p];
  return longueur;
}

template <TControleGrille Controle>
bool ChiffrerLot(const TEtatNoyau& etat, TIARand& generateur, const uint8_t* numeros,
                 uint64_t* comptes, const uint8_t* clair, std::size_t n, uint8_t* chiffre,
                 TAvancementLot& avancement) {
  TIARand::TLecteurLots lecteur(generateur);
  std::size_t ecrits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    uint32_t octets;
    const uint8_t longueur =
        Chiffrer<Controle>(etat, lecteur, numeros, comptes, clair[i], octets, kPasParOctet);
    std::memcpy(chiffre + ecrits, &octets, 4);  // bytes past the block: overwritten by the next
    if (longueur == 0) [[unlikely]] {
      lecteur.Rendre(generateur);
      avancement = {i, ecrits};
      return false;
    }
    ecrits += longueur;
  }
  lecteur.Rendre(generateur);
  avancement = {n, ecrits};
  return true;
}

template <TControleGrille Controle>
bool DechiffrerLot(const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles,
                   uint8_t* clair, std::size_t place, TAvancementLot& avancement) {
  std::size_t lus = 0, decodes = 0;
  while (disponibles - lus >= 4 && decodes < place) {
    uint8_t octet, p;
    const uint8_t longueur = Reconnaitre(etat, chiffre + lus, octet, p);
    if (longueur == 0) break;
    if (!EvoluerSain<Controle>(etat, octet, p)) [[unlikely]] {
      avancement = {decodes, lus};
      return false;
    }
    clair[decodes++] = octet;
    lus += longueur;
  }
  avancement = {decodes, lus};
  return true;
}

template <TControleGrille Controle>
void ChiffrerOctets(const TEtatNoyau& chiffre, TIARand& generateur, const uint8_t* numeros,
                    uint64_t* comptes, TSourceOctets source, uint32_t n,
                    TOctetEnSuspens* iterations, TAvancementOctets& avancement) {
  TIARand::TLecteurLots lecteur(generateur);
  TTirageLot tirage{lecteur};
  avancement = {};
  uint8_t suivant = source.Premier;
  for (uint32_t i = 0; i < n; ++i) {
    TOctetEnSuspens& s = iterations[i];
    s.Clair = source.Sorte == TSorteSource::Tiree ? tirage(256) : suivant;
    suivant = static_cast<uint8_t>(suivant + (source.Sorte == TSorteSource::Croissante));
    uint32_t octets;
    s.Emis =
        Chiffrer<Controle>(chiffre, lecteur, numeros, comptes, s.Clair, octets, kPasParIteration);
    if (s.Emis == 0) [[unlikely]] {
      avancement.Arret = TArretOctets::ControleChiffre;
      break;
    }
    const uint32_t fenetre = FenetreIteration(lecteur, octets, s.Emis);
    std::memcpy(s.Fenetre, &fenetre, 4);
    ++avancement.Faites;
  }
  lecteur.Rendre(generateur);
}

template <TControleGrille Controle>
void DechiffrerOctets(const TEtatNoyau& dechiffre, const TOctetEnSuspens* iterations, uint32_t n,
                      TAvancementOctets& avancement) {
  avancement = {};
  for (uint32_t i = 0; i < n; ++i) {
    const TOctetEnSuspens& s = iterations[i];
    uint8_t octet, p;
    const uint8_t longueur = Reconnaitre(dechiffre, s.Fenetre, octet, p);
    if (longueur == 0 || octet != s.Clair || longueur != s.Emis) [[unlikely]] {
      avancement.Arret = TArretOctets::Fenetre;
      break;
    }
    // The decoder read the plain byte at the cell it recognised: its
    // evolution uses the byte and its cell as found from the plain byte,
    // which are the same values, so that it need not wait for the
    // recognition.
    if (!EvoluerSain<Controle>(dechiffre, s.Clair, dechiffre.Index[s.Clair])) [[unlikely]] {
      avancement.Arret = TArretOctets::ControleDechiffre;
      break;
    }
    ++avancement.Faites;
  }
}

// The row of a scalar form whose grid check is Controle.
template <TControleGrille Controle>
constexpr TFormeNoyau Forme(const char* nom, TProcesseurApte requise) {
  return {.Nom = nom,
          .Requise = requise,
          .Parcours = TLectureParcours::Couples,
          .ChiffrerLot = ChiffrerLot<Controle>,
          .DechiffrerLot = DechiffrerLot<Controle>,
          .ChiffrerOctets = ChiffrerOctets<Controle>,
          .DechiffrerOctets = DechiffrerOctets<Controle>,
          .Controle = Controle};
}

}  // namespace rzq::formes::scalaire
