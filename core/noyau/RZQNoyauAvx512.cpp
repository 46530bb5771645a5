// The stream kernel's vector form (RZQNoyau.h), for processors with AVX-512 VBMI.
//
// The 256 cells live in four 64-byte registers, and so does their inverse
// index. Looking up 64 entries of such a table is two two-register byte
// permutations (128 entries each) and a blend on the index's top bit. An
// evolution with plain byte b, whose cell is pa, first swaps cells pa and
// Echange[b], then applies the walk of b; as permutations of cell numbers:
//   cells'[p] = cells[t(Source[p])]   index'[v] = Destination[t(index[v])]
// where t exchanges pa and Echange[b], and Source and Destination are b's
// composed walk (RZQParcours).
#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <cstring>

#include "RZQFormes.h"
#include "RZQMethodes.h"
#include "RZQParcours.h"
#include "RZQReconnaissance.h"
#include "RZQTools.h"
#include "RZQVecteur512.h"

namespace rzq::formes {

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

// Secure mode: the check on the registers; a grid that fails it goes back
// to the grid's arrays, where the caller reads its report.
[[RZQ_VBMI_INLINE]] inline bool Controler(const TGrilleRegistres& g, const TEtatNoyau& etat) {
  if (Sain(g)) [[likely]]
    return true;
  Stocker(g.Cellules, etat.Grille);
  Stocker(g.Index, etat.Index);
  return false;
}

// Outputs of the generator's next batch computed per plain byte: more than
// the 3.2 draws an average byte makes, so that the batch is mostly ready
// when the current one runs out.
constexpr int kPasParOctet = 4;

template <bool Securise>
[[RZQ_VBMI_INLINE]] inline bool ChiffrerLot(const TEtatNoyau& etat, const uint8_t* numeros,
                                            uint64_t* comptes, const uint8_t* __restrict clair,
                                            std::size_t n, uint8_t* __restrict chiffre,
                                            TAvancementLot& avancement) {
  // Locals: the cipher bytes written below may alias any byte in memory.
  const uint8_t* const echange = etat.Echange;
  const TParcoursCompose* const parcours = etat.Parcours;
  uint8_t methode[methodes::kNombre];
  std::memcpy(methode, numeros, sizeof methode);
  TIARand& generateur = GenerateurCommun();
  TIARand::TLecteurLots lecteur(generateur);
  TTirageLot tirage{lecteur};
  TGrilleRegistres g{Charger(etat.Grille), Charger(etat.Index)};
  std::size_t ecrits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = clair[i];
    const uint8_t numero = methode[tirage(methodes::kNombre)];
    // The plain byte's cell in every byte, found without leaving the vector
    // registers: the evolution's chain from one byte to the next stays there.
    const __m512i cellule = Lire(g.Index, _mm512_set1_epi8(static_cast<char>(b)));
    const auto p = static_cast<uint8_t>(_mm512_cvtsi512_si32(cellule));
    const TBlocCellules bloc = methodes::MethodeSansSaut(lecteur, numero, p);
    const uint32_t octets = Lire4(g.Cellules, bloc.Cellules);
    std::memcpy(chiffre + ecrits, &octets, 4);
    ++comptes[numero];
    Evoluer(g, echange, parcours, b, cellule);
    lecteur.Avancer(kPasParOctet);
    if constexpr (Securise) {
      if (!Controler(g, etat)) [[unlikely]] {
        lecteur.Rendre(generateur);
        avancement = {i, ecrits};
        return false;
      }
    }
    ecrits += bloc.Longueur;
  }
  lecteur.Rendre(generateur);
  Stocker(g.Cellules, etat.Grille);
  Stocker(g.Index, etat.Index);
  avancement = {n, ecrits};
  return true;
}

template <bool Securise>
[[RZQ_VBMI_INLINE]] inline bool DechiffrerLot(const TEtatNoyau& etat,
                                              const uint8_t* __restrict chiffre,
                                              std::size_t disponibles, uint8_t* __restrict clair,
                                              std::size_t place, TAvancementLot& avancement) {
  const uint8_t* const echange = etat.Echange;
  const TParcoursCompose* const parcours = etat.Parcours;
  TGrilleRegistres g{Charger(etat.Grille), Charger(etat.Index)};
  std::size_t lus = 0, decodes = 0;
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
    const uint8_t longueur = reconnaissance::ReconnaitreCellules(c[0], c[1], c[2], c[3], trouvee);
    if (longueur == 0) break;
    const auto p = static_cast<uint8_t>(trouvee);
    const uint8_t octet = cellules[p];
    Evoluer(g, echange, parcours, octet, _mm512_set1_epi8(static_cast<char>(p)));
    Stocker(g.Cellules, cellules);
    destination = parcours[octet].Destination;
    pa = p;
    pb = echange[octet];
    if constexpr (Securise) {
      if (!Controler(g, etat)) [[unlikely]] {
        EffacerCopie(cellules);  // key material
        EffacerCopie(index);
        avancement = {decodes, lus};
        return false;
      }
    }
    clair[decodes++] = octet;
    lus += longueur;
  }
  EffacerCopie(cellules);  // key material
  EffacerCopie(index);
  Stocker(g.Cellules, etat.Grille);
  Stocker(g.Index, etat.Index);
  avancement = {decodes, lus};
  return true;
}

// One loop without a call in either mode, so that the state stays in
// registers; the secure loop checks the grid on those registers after every
// byte (Sain).
[[RZQ_VBMI, gnu::flatten, gnu::noinline]] bool ChiffrerLotVecteur(
    const TEtatNoyau& etat, const uint8_t* numeros, uint64_t* comptes, const uint8_t* clair,
    std::size_t n, uint8_t* chiffre, TAvancementLot& avancement) {
  return etat.Securise ? ChiffrerLot<true>(etat, numeros, comptes, clair, n, chiffre, avancement)
                       : ChiffrerLot<false>(etat, numeros, comptes, clair, n, chiffre, avancement);
}

[[RZQ_VBMI, gnu::flatten, gnu::noinline]] bool DechiffrerLotVecteur(
    const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles, uint8_t* clair,
    std::size_t place, TAvancementLot& avancement) {
  return etat.Securise ? DechiffrerLot<true>(etat, chiffre, disponibles, clair, place, avancement)
                       : DechiffrerLot<false>(etat, chiffre, disponibles, clair, place, avancement);
}

}  // namespace

// Each batch wipes what its loop left in the registers and on the stack.
bool ChiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* numeros, uint64_t* comptes,
                       const uint8_t* clair, std::size_t n, uint8_t* chiffre,
                       TAvancementLot& avancement) {
  const bool sain = ChiffrerLotVecteur(etat, numeros, comptes, clair, n, chiffre, avancement);
  EffacerTraces();
  return sain;
}

bool DechiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles,
                         uint8_t* clair, std::size_t place, TAvancementLot& avancement) {
  const bool sain = DechiffrerLotVecteur(etat, chiffre, disponibles, clair, place, avancement);
  EffacerTraces();
  return sain;
}

// The stack under the entry point that a batch's loop used: its frame, with
// the copies of the state and the generator's batch reader, is under 5 KiB
// (`objdump -d`: the loops' `sub $..., %rsp`); the rest is room to spare.
constexpr std::size_t kPileEffacee = std::size_t{8} << 10;

#define RZQ_ZERO(n) "vpxord %%zmm" #n ", %%zmm" #n ", %%zmm" #n "\n\t"
#define RZQ_ZERO8(a, b, c, d, e, f, g, h) \
  RZQ_ZERO(a) RZQ_ZERO(b) RZQ_ZERO(c) RZQ_ZERO(d) RZQ_ZERO(e) RZQ_ZERO(f) RZQ_ZERO(g) RZQ_ZERO(h)

[[gnu::noinline, RZQ_VBMI]] void EffacerTraces() {
  alignas(64) uint8_t pile[kPileEffacee];
  Effacer(pile, sizeof pile);  // a call the optimiser keeps
  asm volatile(RZQ_ZERO8(0, 1, 2, 3, 4, 5, 6, 7) RZQ_ZERO8(8, 9, 10, 11, 12, 13, 14, 15)
                   RZQ_ZERO8(16, 17, 18, 19, 20, 21, 22, 23)
                       RZQ_ZERO8(24, 25, 26, 27, 28, 29, 30, 31) "vzeroupper"
               :
               :
               : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                 "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18",
                 "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27",
                 "xmm28", "xmm29", "xmm30", "xmm31");
}

#undef RZQ_ZERO8
#undef RZQ_ZERO

}  // namespace rzq::formes

#endif
