// The kernel's steps and loops (RZQNoyau.h, RZQNoyauOctets.h), written once
// over a grid's representation: the encoder's step, the decoder's step, and
// the stream batches and byte-test passes built on them. Each form's file
// instantiates the loops with its representation and puts them in its row:
// the cells in memory (RZQPasScalaire.h, the scalar forms) or in vector
// registers (RZQFormeAvx512Vbmi.cpp).
//
// A representation R is made for one loop from the state and the memory it
// keeps beside it (R::TMemoire, a local of the loop: R g(etat, memoire)), and
// written back when the loop ends (g.Rendre(etat)). It supplies:
// - R::TCellule, a cell as it holds it; R::Numero(c), that cell's number;
//   R::CelluleNumero(p), cell number p as it holds it;
// - g.Cellule(b), the cell of plain byte b; g.Valeur(p), the value in cell
//   number p; g.Valeurs(cellules), the values of the four cells whose numbers
//   are the bytes of cellules, low byte first, in the same order;
//   g.CellulesFenetre(fenetre, c), the cells' numbers of a window's 4 bytes;
// - g.Evoluer(b, c), the evolution (EvoluerGrille, RZQParcours.h) with plain
//   byte b standing in cell c;
// - g.ControleSecurise(): in secure mode the exact grid check, false when it
//   fails; otherwise true.
// A representation whose primitives have a target of their own is reached
// through these templates, which have none: its form's loops are flattened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "RZQFenetreIteration.h"
#include "RZQMethodes.h"
#include "RZQNoyau.h"
#include "RZQReconnaissance.h"
#include "RZQTools.h"

namespace rzq::formes {

// A representation's memory (R::TMemoire) is a local apart from the object
// that holds its registers: an array read at run-time positions inside that
// object would keep all of it in memory. TSansMemoire: none.
struct TSansMemoire {};

// The method numbers of the slots, copied for one loop: the cipher bytes
// that an encoder's loop writes may alias any byte in memory.
struct TNumerosMethodes {
  [[gnu::always_inline]] explicit TNumerosMethodes(const uint8_t* numeros) {
    std::memcpy(Numero, numeros, sizeof Numero);
  }
  uint8_t Numero[methodes::kNombre];  // slot -> numero
};

// The evolution, then the check in secure mode: false when it fails.
template <typename R>
[[gnu::always_inline]] inline bool EvoluerControler(R& g, uint8_t b, const typename R::TCellule& c) {
  g.Evoluer(b, c);
  return g.ControleSecurise();
}

// The encoder's step on plain byte b: the method slot and the method's
// draws, read from lecteur; the block's four cells' values in octets, low
// byte first (past the block, whatever cells the table names); the count;
// then the evolution, pas steps of the generator's next batch (work for the
// processor while the evolution's stores reach the cache that the check
// reads), and the check. Returns the block's length, or 0 when the check
// fails.
template <typename R>
[[gnu::always_inline]] inline uint8_t Chiffrer(R& g, const TNumerosMethodes& numeros,
                                               TIARand::TLecteurLots& lecteur, uint64_t* comptes,
                                               uint8_t b, uint32_t& octets, int pas) {
  TTirageLot tirage{lecteur};
  const uint8_t numero = numeros.Numero[tirage(methodes::kNombre)];
  const typename R::TCellule cellule = g.Cellule(b);
  const TBlocCellules bloc = methodes::MethodeSansSaut(lecteur, numero, R::Numero(cellule));
  octets = g.Valeurs(bloc.Cellules);
  ++comptes[numero];
  g.Evoluer(b, cellule);
  lecteur.Avancer(pas);
  return g.ControleSecurise() ? bloc.Longueur : 0;
}

// The decoder's recognition of the window at fenetre: the length of its
// block (0 when no method fits), the plain byte in octet and its cell's
// number in p. Changes nothing; the decoder's step ends with
// EvoluerControler on the byte and its cell.
template <typename R>
[[gnu::always_inline]] inline uint8_t Reconnaitre(R& g, const uint8_t* fenetre, uint8_t& octet,
                                                  uint8_t& p) {
  unsigned c[4];
  g.CellulesFenetre(fenetre, c);
  unsigned cellule;
  const uint8_t longueur = reconnaissance::Reconnaitre(c[0], c[1], c[2], c[3], cellule);
  p = static_cast<uint8_t>(cellule);
  octet = g.Valeur(p);
  return longueur;
}

template <typename R>
[[gnu::always_inline]] inline bool ChiffrerLot(const TEtatNoyau& etat, TIARand& generateur,
                                               const uint8_t* numeros, uint64_t* comptes,
                                               const uint8_t* __restrict clair, std::size_t n,
                                               uint8_t* __restrict chiffre,
                                               TAvancementLot& avancement) {
  const TNumerosMethodes copie(numeros);
  TIARand::TLecteurLots lecteur(generateur);
  typename R::TMemoire memoire;
  R g(etat, memoire);
  std::size_t i = 0, ecrits = 0;
  bool sain = true;
  for (; i < n; ++i) {
    uint32_t octets;
    const uint8_t longueur = Chiffrer(g, copie, lecteur, comptes, clair[i], octets, kPasParOctet);
    std::memcpy(chiffre + ecrits, &octets, 4);  // bytes past the block: overwritten by the next
    if (longueur == 0) [[unlikely]] {
      sain = false;
      break;
    }
    ecrits += longueur;
  }
  lecteur.Rendre(generateur);
  g.Rendre(etat);
  avancement = {i, ecrits};
  return sain;
}

template <typename R>
[[gnu::always_inline]] inline bool DechiffrerLot(const TEtatNoyau& etat,
                                                 const uint8_t* __restrict chiffre,
                                                 std::size_t disponibles, uint8_t* __restrict clair,
                                                 std::size_t place, TAvancementLot& avancement) {
  typename R::TMemoire memoire;
  R g(etat, memoire);
  std::size_t lus = 0, decodes = 0;
  bool sain = true;
  while (disponibles - lus >= 4 && decodes < place) {
    uint8_t octet, p;
    const uint8_t longueur = Reconnaitre(g, chiffre + lus, octet, p);
    if (longueur == 0) break;
    if (!EvoluerControler(g, octet, R::CelluleNumero(p))) [[unlikely]] {
      sain = false;
      break;
    }
    clair[decodes++] = octet;
    lus += longueur;
  }
  g.Rendre(etat);
  avancement = {decodes, lus};
  return sain;
}

template <typename R>
[[gnu::always_inline]] inline void ChiffrerOctets(const TEtatNoyau& etat, TIARand& generateur,
                                                  const uint8_t* numeros, uint64_t* comptes,
                                                  TSourceOctets source, uint32_t n,
                                                  TOctetEnSuspens* __restrict iterations,
                                                  TAvancementOctets& avancement) {
  const TNumerosMethodes copie(numeros);
  TIARand::TLecteurLots lecteur(generateur);
  TTirageLot tirage{lecteur};
  typename R::TMemoire memoire;
  R g(etat, memoire);
  const bool tiree = source.Sorte == TSorteSource::Tiree;
  const uint8_t pas = source.Sorte == TSorteSource::Croissante;
  uint8_t suivant = source.Premier;
  uint32_t faites = 0;
  TArretOctets arret = TArretOctets::Aucun;
  for (; faites < n; ++faites) {
    const uint8_t clair = tiree ? tirage(256) : suivant;
    suivant = static_cast<uint8_t>(suivant + pas);
    uint32_t octets;
    const uint8_t emis = Chiffrer(g, copie, lecteur, comptes, clair, octets, kPasParIteration);
    if (emis == 0) [[unlikely]] {
      arret = TArretOctets::ControleChiffre;
      break;
    }
    const uint32_t fenetre = FenetreIteration(lecteur, octets, emis);
    TOctetEnSuspens& s = iterations[faites];
    s.Clair = clair;
    s.Emis = emis;
    std::memcpy(s.Fenetre, &fenetre, 4);
  }
  lecteur.Rendre(generateur);
  g.Rendre(etat);
  avancement = {faites, arret};
}

template <typename R>
[[gnu::always_inline]] inline void DechiffrerOctets(const TEtatNoyau& etat,
                                                    const TOctetEnSuspens* __restrict iterations,
                                                    uint32_t n, TAvancementOctets& avancement) {
  typename R::TMemoire memoire;
  R g(etat, memoire);
  uint32_t faites = 0;
  TArretOctets arret = TArretOctets::Aucun;
  for (; faites < n; ++faites) {
    const TOctetEnSuspens& s = iterations[faites];
    uint8_t octet, p;
    const uint8_t longueur = Reconnaitre(g, s.Fenetre, octet, p);
    if ((longueur == 0) | (octet != s.Clair) | (longueur != s.Emis)) [[unlikely]] {
      arret = TArretOctets::Fenetre;
      break;
    }
    // The evolution uses the plain byte and its cell as found from it, the
    // same values as the recognition's, so that it need not wait for the
    // recognition.
    if (!EvoluerControler(g, s.Clair, g.Cellule(s.Clair))) [[unlikely]] {
      arret = TArretOctets::ControleDechiffre;
      break;
    }
  }
  g.Rendre(etat);
  avancement = {faites, arret};
}

}  // namespace rzq::formes
