// The kernel's vector form (RZQNoyau.h), for processors with AVX-512 VBMI.
//
// The 256 cells live in four 64-byte registers, and so does their inverse
// index (RZQVecteur512.h). Looking up 64 entries of such a table is two
// two-register byte permutations (128 entries each) and a blend on the
// index's top bit. An evolution with plain byte b, whose cell is pa, first
// swaps cells pa and Echange[b], then applies the walk of b; as permutations
// of cell numbers:
//   cells'[p] = cells[t(Source[p])]   index'[v] = Destination[t(index[v])]
// where t exchanges pa and Echange[b], and Source and Destination are b's
// composed walk (RZQParcours). Each loop keeps its grid in registers across
// all the bytes or iterations of a call, evolved by its own composed walks
// and exchange table, and checks it there in secure mode (ControleRegistres).
// This file gives those registers to the kernel's steps and loops
// (RZQPasNoyau.h) as their representation, and fills the form's row.
#include "RZQVecteur512.h"
#if defined(__x86_64__) || defined(RZQ_AVX512_EMULE)

#include <cstring>

#include "RZQNoyau.h"
#include "RZQPasNoyau.h"

namespace RZQ_ESPACE_512 {

namespace {

// Zero-fills a loop's 256-byte copy of the state. The empty asm reads the
// array, so the optimiser keeps the stores; unlike a call to Effacer, it does
// not let the array's address escape, which would cost the loop its freedom to
// reorder the copy's reads and writes.
[[RZQ_VBMI_INLINE]] inline void EffacerCopie(uint8_t (&copie)[256]) {
  const __m512i zero = _mm512_setzero_si512();
  for (int k = 0; k < 4; ++k) _mm512_store_si512(copie + 64 * k, zero);
  asm volatile("" : : "m"(copie));
}

// The grid in registers (RZQPasNoyau.h), checked after every byte when
// Securise. A cell is its number in every byte of a register, with the same
// number as a scalar beside it.
template <bool Securise>
struct TRegistres {
  struct TCellule {
    __m512i Partout;
    uint8_t Numero;
  };

  using TMemoire = TSansMemoire;

  TGrilleRegistres Grille;
  // Copied into locals, like the grid: the bytes a loop writes may alias
  // any byte in memory.
  const uint8_t* const Echange;
  const TParcoursCompose* const Parcours;

  [[RZQ_VBMI]] TRegistres(const TEtatNoyau& etat, const TSansMemoire&)
      : Grille(Charger(etat)), Echange(etat.Echange), Parcours(etat.Parcours) {}
  [[RZQ_VBMI]] void Rendre(const TEtatNoyau& etat) const { Stocker(Grille, etat); }

  [[RZQ_VBMI]] static uint8_t Numero(const TCellule& c) { return c.Numero; }
  [[RZQ_VBMI]] static TCellule CelluleNumero(uint8_t p) {
    return {_mm512_set1_epi8(static_cast<char>(p)), p};
  }
  // Found without leaving the vector registers: the evolution's chain from
  // one byte to the next stays there.
  [[RZQ_VBMI]] TCellule Cellule(uint8_t b) const {
    const __m512i partout = Lire(Grille.Index, _mm512_set1_epi8(static_cast<char>(b)));
    return {partout, static_cast<uint8_t>(_mm512_cvtsi512_si32(partout))};
  }
  [[RZQ_VBMI]] uint8_t Valeur(uint8_t p) const {
    const __m512i q = _mm512_set1_epi8(static_cast<char>(p));
    return static_cast<uint8_t>(_mm512_cvtsi512_si32(Lire(Grille.Cellules, q)));
  }
  [[RZQ_VBMI]] uint32_t Valeurs(uint32_t cellules) const {
    return Lire4(Grille.Cellules, cellules);
  }
  [[RZQ_VBMI]] void CellulesFenetre(const uint8_t* fenetre, unsigned (&c)[4]) const {
    uint32_t octets;
    std::memcpy(&octets, fenetre, 4);
    const uint32_t cellules = Lire4(Grille.Index, octets);
    for (int k = 0; k < 4; ++k) c[k] = cellules >> (8 * k) & 0xFF;
  }

  [[RZQ_VBMI]] void Evoluer(uint8_t b, const TCellule& c) {
    ::RZQ_ESPACE_512::Evoluer(Grille, Echange, Parcours, b, c.Partout);
  }
  [[RZQ_VBMI]] bool ControleSecurise() const {
    if constexpr (Securise) return ControleRegistres(Grille);
    return true;
  }
};

// The stream decoder's way through the grid in registers: the window's cells
// and the plain byte are read from copies of the state in memory. The cells
// are those of the current grid. The index lags one byte behind: the
// window's cells are read from it and moved by the last evolution in scalar
// form (its exchange, then its walk's Destination), which is shorter than
// waiting for the new index to be computed and stored.
// The copies, in the loop's memory.
struct TCopiesEtat {
  alignas(64) uint8_t Cellules[256], Index[256];
};

template <bool Securise>
struct TRegistresCopies : TRegistres<Securise> {
  using TBase = TRegistres<Securise>;
  using typename TBase::TCellule;
  using TMemoire = TCopiesEtat;

  TCopiesEtat& Copies;
  const uint8_t* Destination = kIdentite.data();  // the last evolution, none yet
  unsigned Pa = 0, Pb = 0;

  [[RZQ_VBMI]] TRegistresCopies(const TEtatNoyau& etat, TCopiesEtat& copies)
      : TBase(etat, TSansMemoire{}), Copies(copies) {
    Stocker(this->Grille.Cellules, Copies.Cellules);
    Stocker(this->Grille.Index, Copies.Index);
  }
  [[RZQ_VBMI]] void Rendre(const TEtatNoyau& etat) {
    EffacerCopie(Copies.Cellules);  // key material
    EffacerCopie(Copies.Index);
    TBase::Rendre(etat);
  }

  [[RZQ_VBMI]] uint8_t Valeur(uint8_t p) const { return Copies.Cellules[p]; }
  // Then the copy of the index catches up with the registers, one
  // evolution behind again after the next.
  [[RZQ_VBMI]] void CellulesFenetre(const uint8_t* fenetre, unsigned (&c)[4]) {
    for (int i = 0; i < 4; ++i) {
      const unsigned avant = Copies.Index[fenetre[i]];
      const unsigned echangee = avant == Pa ? Pb : avant == Pb ? Pa : avant;
      c[i] = Destination[echangee];
    }
    Stocker(this->Grille.Index, Copies.Index);
  }

  [[RZQ_VBMI]] void Evoluer(uint8_t b, const TCellule& c) {
    TBase::Evoluer(b, c);
    Stocker(this->Grille.Cellules, Copies.Cellules);
    Destination = this->Parcours[b].Destination;
    Pa = c.Numero;
    Pb = this->Echange[b];
  }
};

// A loop of the kernel (RZQPasNoyau.h) in the state's secure mode: Securisee
// or Simple, each without a call, so that the state stays in registers.
template <auto Securisee, auto Simple, typename... TArguments>
[[RZQ_VBMI, gnu::flatten, gnu::noinline]] auto Boucle(const TEtatNoyau& etat, TArguments... a) {
  return etat.Securise ? Securisee(etat, a...) : Simple(etat, a...);
}

// An entry point of the row: the loop, then the wipe of what it left in the
// registers and on the stack (EffacerTraces), once its frame is gone.
template <auto Securisee, auto Simple, typename... TArguments>
auto Entree(const TEtatNoyau& etat, TArguments... a) {
  struct TEffacer {
    ~TEffacer() { EffacerTraces(); }
  } effacer;
  return Boucle<Securisee, Simple, TArguments...>(etat, a...);
}

// The grid check of this form outside its loops (TRZQGrille::Verifier): the
// loops' own check, on the grid loaded into registers. Like the other forms'
// checks, it leaves what it read in the registers it used: wiping the stack
// after every check would cost the per-byte path more than the check.
[[RZQ_VBMI, gnu::noinline]] bool ControleVecteur(const uint8_t* cellules, const uint8_t* index) {
  return ControleRegistres({Charger(cellules), Charger(index)});
}

}  // namespace

// The stack under the entry point that a batch's loop used: its frame, with
// the copies of the state and the generator's batch reader, is under 5 KiB
// (`objdump -d`: the loops' `sub $..., %rsp`); the rest is room to spare.
constexpr std::size_t kPileEffacee = std::size_t{8} << 10;

#define RZQ_ZERO(n) "vpxord %%zmm" #n ", %%zmm" #n ", %%zmm" #n "\n\t"
#define RZQ_ZERO8(a, b, c, d, e, f, g, h) \
  RZQ_ZERO(a) RZQ_ZERO(b) RZQ_ZERO(c) RZQ_ZERO(d) RZQ_ZERO(e) RZQ_ZERO(f) RZQ_ZERO(g) RZQ_ZERO(h)

[[gnu::noinline, RZQ_VBMI]] void EffacerTraces() {
  alignas(64) uint8_t pile[kPileEffacee];
  Effacer(pile, sizeof pile);   // a call the optimiser keeps
#if !defined(RZQ_AVX512_EMULE)  // emulated registers are memory
  asm volatile(RZQ_ZERO8(0, 1, 2, 3, 4, 5, 6, 7) RZQ_ZERO8(8, 9, 10, 11, 12, 13, 14, 15)
                   RZQ_ZERO8(16, 17, 18, 19, 20, 21, 22, 23)
                       RZQ_ZERO8(24, 25, 26, 27, 28, 29, 30, 31) "vzeroupper"
               :
               :
               : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                 "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18",
                 "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27",
                 "xmm28", "xmm29", "xmm30", "xmm31");
#endif
}

#undef RZQ_ZERO8
#undef RZQ_ZERO

#if !defined(RZQ_AVX512_EMULE)
namespace {
// With AVX-512 F and BW, which the form also needs.
bool ProcesseurAvx512Vbmi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}
}  // namespace
#endif

extern constinit const TFormeNoyau kFormeAvx512Vbmi = {
    .Nom = RZQ_NOM_512("avx512vbmi"),
    .Requise = RZQ_REQUISE_512(ProcesseurAvx512Vbmi),
    .Parcours = TLectureParcours::Composes,
    .ChiffrerLot = Entree<ChiffrerLot<TRegistres<true>>, ChiffrerLot<TRegistres<false>>>,
    .DechiffrerLot =
        Entree<DechiffrerLot<TRegistresCopies<true>>, DechiffrerLot<TRegistresCopies<false>>>,
    .ChiffrerOctets = Entree<ChiffrerOctets<TRegistres<true>>, ChiffrerOctets<TRegistres<false>>>,
    .DechiffrerOctets =
        Entree<DechiffrerOctets<TRegistres<true>>, DechiffrerOctets<TRegistres<false>>>,
    .Controle = ControleVecteur};

}  // namespace RZQ_ESPACE_512

#endif
