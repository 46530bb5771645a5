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
// and exchange table, and checks it there in secure mode (Sain); the
// encoder's draws come from the generator's batch reader.
#include "RZQVecteur512.h"
#if defined(__x86_64__) || defined(RZQ_AVX512_EMULE)

#include <cstring>

#include "RZQFenetreIteration.h"
#include "RZQMethodes.h"
#include "RZQNoyau.h"
#include "RZQReconnaissance.h"
#include "RZQTools.h"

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

// The evolution with plain byte b standing in the cell given in every byte of
// cellule, then the check on the registers in secure mode: false when it fails.
template <bool Securise>
[[RZQ_VBMI_INLINE]] inline bool EvoluerSain(TGrilleRegistres& g, const uint8_t* echange,
                                            const TParcoursCompose* parcours, uint8_t b,
                                            __m512i cellule) {
  Evoluer(g, echange, parcours, b, cellule);
  if constexpr (Securise) return Sain(g);
  return true;
}

// What the encoders' loops read besides the grid, copied into locals: the
// cipher bytes they write may alias any byte in memory.
struct TTablesChiffre {
  [[RZQ_VBMI_INLINE]] TTablesChiffre(const TEtatNoyau& etat, const uint8_t* numeros)
      : Echange(etat.Echange), Parcours(etat.Parcours) {
    std::memcpy(Methode, numeros, sizeof Methode);
  }
  const uint8_t* const Echange;
  const TParcoursCompose* const Parcours;
  uint8_t Methode[methodes::kNombre];  // slot -> numero
};

// The encoder's step on plain byte b: the method slot and the method's
// draws, read from lecteur; the block's four
// cells' values in octets (past the block, whatever cells the table names);
// the count; then the evolution, pas steps of the generator's next batch, and
// the check. Returns the block's length, or 0 when the check fails.
template <bool Securise>
[[RZQ_VBMI_INLINE]] inline uint8_t Chiffrer(TGrilleRegistres& g, const TTablesChiffre& tables,
                                            TIARand::TLecteurLots& lecteur, uint64_t* comptes,
                                            uint8_t b, uint32_t& octets, int pas) {
  TTirageLot tirage{lecteur};
  const uint8_t numero = tables.Methode[tirage(methodes::kNombre)];
  // The plain byte's cell in every byte, found without leaving the vector
  // registers: the evolution's chain from one byte to the next stays there.
  const __m512i cellule = Lire(g.Index, _mm512_set1_epi8(static_cast<char>(b)));
  const auto p = static_cast<uint8_t>(_mm512_cvtsi512_si32(cellule));
  const TBlocCellules bloc = methodes::MethodeSansSaut(lecteur, numero, p);
  octets = Lire4(g.Cellules, bloc.Cellules);
  ++comptes[numero];
  Evoluer(g, tables.Echange, tables.Parcours, b, cellule);
  lecteur.Avancer(pas);
  if constexpr (Securise) {
    if (!Sain(g)) return 0;
  }
  return bloc.Longueur;
}

template <bool Securise>
[[RZQ_VBMI_INLINE]] inline bool ChiffrerLot(const TEtatNoyau& etat, TIARand& generateur,
                                            const uint8_t* numeros, uint64_t* comptes,
                                            const uint8_t* __restrict clair, std::size_t n,
                                            uint8_t* __restrict chiffre,
                                            TAvancementLot& avancement) {
  const TTablesChiffre tables(etat, numeros);
  TIARand::TLecteurLots lecteur(generateur);
  TGrilleRegistres g = Charger(etat);
  std::size_t i = 0, ecrits = 0;
  bool sain = true;
  for (; i < n; ++i) {
    uint32_t octets;
    const uint8_t longueur =
        Chiffrer<Securise>(g, tables, lecteur, comptes, clair[i], octets, kPasParOctet);
    std::memcpy(chiffre + ecrits, &octets, 4);
    if (longueur == 0) [[unlikely]] {
      sain = false;
      break;
    }
    ecrits += longueur;
  }
  lecteur.Rendre(generateur);
  Stocker(g, etat);
  avancement = {i, ecrits};
  return sain;
}

template <bool Securise>
[[RZQ_VBMI_INLINE]] inline bool DechiffrerLot(const TEtatNoyau& etat,
                                              const uint8_t* __restrict chiffre,
                                              std::size_t disponibles, uint8_t* __restrict clair,
                                              std::size_t place, TAvancementLot& avancement) {
  const uint8_t* const echange = etat.Echange;
  const TParcoursCompose* const parcours = etat.Parcours;
  TGrilleRegistres g = Charger(etat);
  std::size_t lus = 0, decodes = 0;
  bool sain = true;
  // Copies of the state for scalar reads. The cells are those of the
  // current grid. The index lags one byte behind: the window's cells are read
  // from it and moved by the last evolution in scalar form (its exchange,
  // then its walk's Destination), which is shorter than waiting for the new
  // index to be computed and stored.
  alignas(64) uint8_t cellules[256], index[256];
  Stocker(g.Cellules, cellules);
  Stocker(g.Index, index);
  const uint8_t* destination = kIdentite.data();  // the last evolution, none yet
  unsigned pa = 0, pb = 0;
  while (disponibles - lus >= 4 && decodes < place) {
    unsigned c[4];
    for (int i = 0; i < 4; ++i) {
      const unsigned avant = index[chiffre[lus + i]];
      const unsigned echangee = avant == pa ? pb : avant == pb ? pa : avant;
      c[i] = destination[echangee];
    }
    Stocker(g.Index, index);
    unsigned trouvee;
    const uint8_t longueur = reconnaissance::Reconnaitre(c[0], c[1], c[2], c[3], trouvee);
    if (longueur == 0) break;
    const auto p = static_cast<uint8_t>(trouvee);
    const uint8_t octet = cellules[p];
    if (!EvoluerSain<Securise>(g, echange, parcours, octet, _mm512_set1_epi8(static_cast<char>(p))))
        [[unlikely]] {
      sain = false;
      break;
    }
    Stocker(g.Cellules, cellules);
    destination = parcours[octet].Destination;
    pa = p;
    pb = echange[octet];
    clair[decodes++] = octet;
    lus += longueur;
  }
  EffacerCopie(cellules);  // key material
  EffacerCopie(index);
  Stocker(g, etat);
  avancement = {decodes, lus};
  return sain;
}

template <bool Securise>
[[RZQ_VBMI_INLINE]] inline void ChiffrerOctets(const TEtatNoyau& ce, TIARand& generateur,
                                               const uint8_t* numeros, uint64_t* comptes,
                                               TSourceOctets source, uint32_t n,
                                               TOctetEnSuspens* __restrict iterations,
                                               TAvancementOctets& avancement) {
  const TTablesChiffre tables(ce, numeros);
  TIARand::TLecteurLots lecteur(generateur);
  TTirageLot tirage{lecteur};
  TGrilleRegistres g = Charger(ce);
  const bool tiree = source.Sorte == TSorteSource::Tiree;
  const uint8_t pas = source.Sorte == TSorteSource::Croissante;
  uint8_t suivant = source.Premier;
  uint32_t faites = 0;
  TArretOctets arret = TArretOctets::Aucun;
  for (; faites < n; ++faites) {
    const uint8_t clair = tiree ? tirage(256) : suivant;
    suivant = static_cast<uint8_t>(suivant + pas);

    uint32_t octets;
    const unsigned emis =
        Chiffrer<Securise>(g, tables, lecteur, comptes, clair, octets, kPasParIteration);
    if (emis == 0) [[unlikely]] {
      arret = TArretOctets::ControleChiffre;
      break;
    }

    const uint32_t fenetre = FenetreIteration(lecteur, octets, emis);
    TOctetEnSuspens& s = iterations[faites];
    s.Clair = clair;
    s.Emis = static_cast<uint8_t>(emis);
    std::memcpy(s.Fenetre, &fenetre, 4);
  }
  lecteur.Rendre(generateur);
  Stocker(g, ce);
  avancement.Faites = faites;
  avancement.Arret = arret;
}

template <bool Securise>
[[RZQ_VBMI_INLINE]] inline void DechiffrerOctets(const TEtatNoyau& de,
                                                 const TOctetEnSuspens* __restrict iterations,
                                                 uint32_t n, TAvancementOctets& avancement) {
  const uint8_t* const echange = de.Echange;
  const TParcoursCompose* const parcours = de.Parcours;
  TGrilleRegistres g = Charger(de);
  uint32_t faites = 0;
  TArretOctets arret = TArretOctets::Aucun;
  for (; faites < n; ++faites) {
    const TOctetEnSuspens& s = iterations[faites];
    const uint8_t clair = s.Clair;
    uint32_t fenetre;
    std::memcpy(&fenetre, s.Fenetre, 4);
    // The recognition lies off the chain from one evolution to the next.
    const __m512i cellule = Lire(g.Index, _mm512_set1_epi8(static_cast<char>(clair)));
    const uint32_t cellules = Lire4(g.Index, fenetre);
    unsigned trouvee;
    const uint8_t longueur = reconnaissance::Reconnaitre(
        cellules & 0xFF, cellules >> 8 & 0xFF, cellules >> 16 & 0xFF, cellules >> 24, trouvee);
    const __m512i q = _mm512_set1_epi8(static_cast<char>(trouvee));
    const auto octet = static_cast<uint8_t>(_mm512_cvtsi512_si32(Lire(g.Cellules, q)));
    if ((longueur == 0) | (octet != clair) | (longueur != s.Emis)) [[unlikely]] {
      arret = TArretOctets::Fenetre;
      break;
    }
    // The decoder read the plain byte at q: its evolution uses the byte and
    // its cell as found from the plain byte, which are the same values, so
    // that it need not wait for the recognition.
    if (!EvoluerSain<Securise>(g, echange, parcours, clair, cellule)) [[unlikely]] {
      arret = TArretOctets::ControleDechiffre;
      break;
    }
  }
  Stocker(g, de);
  avancement.Faites = faites;
  avancement.Arret = arret;
}

// One loop without a call for each secure mode, so that the state stays in
// registers.
[[RZQ_VBMI, gnu::flatten, gnu::noinline]] bool ChiffrerLotVecteur(
    const TEtatNoyau& etat, TIARand& generateur, const uint8_t* numeros, uint64_t* comptes,
    const uint8_t* clair, std::size_t n, uint8_t* chiffre, TAvancementLot& avancement) {
  return etat.Securise
             ? ChiffrerLot<true>(etat, generateur, numeros, comptes, clair, n, chiffre, avancement)
             : ChiffrerLot<false>(etat, generateur, numeros, comptes, clair, n, chiffre,
                                  avancement);
}

[[RZQ_VBMI, gnu::flatten, gnu::noinline]] bool DechiffrerLotVecteur(
    const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles, uint8_t* clair,
    std::size_t place, TAvancementLot& avancement) {
  return etat.Securise ? DechiffrerLot<true>(etat, chiffre, disponibles, clair, place, avancement)
                       : DechiffrerLot<false>(etat, chiffre, disponibles, clair, place, avancement);
}

[[RZQ_VBMI, gnu::flatten, gnu::noinline]] void ChiffrerOctetsVecteur(
    const TEtatNoyau& chiffre, TIARand& generateur, const uint8_t* numeros, uint64_t* comptes,
    TSourceOctets source, uint32_t n, TOctetEnSuspens* iterations, TAvancementOctets& avancement) {
  if (chiffre.Securise) {
    ChiffrerOctets<true>(chiffre, generateur, numeros, comptes, source, n, iterations, avancement);
  } else {
    ChiffrerOctets<false>(chiffre, generateur, numeros, comptes, source, n, iterations, avancement);
  }
}

[[RZQ_VBMI, gnu::flatten, gnu::noinline]] void DechiffrerOctetsVecteur(
    const TEtatNoyau& dechiffre, const TOctetEnSuspens* iterations, uint32_t n,
    TAvancementOctets& avancement) {
  if (dechiffre.Securise) {
    DechiffrerOctets<true>(dechiffre, iterations, n, avancement);
  } else {
    DechiffrerOctets<false>(dechiffre, iterations, n, avancement);
  }
}

// The grid check of this form outside its loops (TRZQGrille::Verifier): the
// loops' own check, on the grid loaded into registers. Like the other forms'
// checks, it leaves what it read in the registers it used: wiping the stack
// after every check would cost the per-byte path more than the check.
[[RZQ_VBMI, gnu::noinline]] bool ControleVecteur(const uint8_t* cellules, const uint8_t* index) {
  return Sain({Charger(cellules), Charger(index)});
}

// Each entry point wipes what its loop left in the registers and on the
// stack (EffacerTraces).
bool ChiffrerLotAvx512(const TEtatNoyau& etat, TIARand& generateur, const uint8_t* numeros,
                       uint64_t* comptes, const uint8_t* clair, std::size_t n, uint8_t* chiffre,
                       TAvancementLot& avancement) {
  const bool sain =
      ChiffrerLotVecteur(etat, generateur, numeros, comptes, clair, n, chiffre, avancement);
  EffacerTraces();
  return sain;
}

bool DechiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles,
                         uint8_t* clair, std::size_t place, TAvancementLot& avancement) {
  const bool sain = DechiffrerLotVecteur(etat, chiffre, disponibles, clair, place, avancement);
  EffacerTraces();
  return sain;
}

void ChiffrerOctetsAvx512(const TEtatNoyau& chiffre, TIARand& generateur, const uint8_t* numeros,
                          uint64_t* comptes, TSourceOctets source, uint32_t n,
                          TOctetEnSuspens* iterations, TAvancementOctets& avancement) {
  ChiffrerOctetsVecteur(chiffre, generateur, numeros, comptes, source, n, iterations, avancement);
  EffacerTraces();
}

void DechiffrerOctetsAvx512(const TEtatNoyau& dechiffre, const TOctetEnSuspens* iterations,
                            uint32_t n, TAvancementOctets& avancement) {
  DechiffrerOctetsVecteur(dechiffre, iterations, n, avancement);
  EffacerTraces();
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
    .ChiffrerLot = ChiffrerLotAvx512,
    .DechiffrerLot = DechiffrerLotAvx512,
    .ChiffrerOctets = ChiffrerOctetsAvx512,
    .DechiffrerOctets = DechiffrerOctetsAvx512,
    .Controle = ControleVecteur};

}  // namespace RZQ_ESPACE_512

#endif
