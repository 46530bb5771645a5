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

#include "RZQControle.h"
#include "RZQFormes.h"
#include "RZQMethodes.h"
#include "RZQParcours.h"
#include "RZQReconnaissance.h"
#include "RZQTools.h"

namespace rzq::formes {

namespace {

#define RZQ_VBMI gnu::target("avx512f,avx512bw,avx512vbmi")
#define RZQ_VBMI_INLINE gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline

// A table of 256 bytes in four registers.
struct TTable {
  __m512i T[4];
};

[[RZQ_VBMI_INLINE]] inline TTable Charger(const uint8_t* p) {
  return {{_mm512_loadu_si512(p), _mm512_loadu_si512(p + 64), _mm512_loadu_si512(p + 128),
           _mm512_loadu_si512(p + 192)}};
}

[[RZQ_VBMI_INLINE]] inline void Stocker(const TTable& t, uint8_t* p) {
  for (int k = 0; k < 4; ++k) _mm512_storeu_si512(p + 64 * k, t.T[k]);
}

// table[i] for each byte i of indices.
[[RZQ_VBMI_INLINE]] inline __m512i Lire(const TTable& table, __m512i indices) {
  const __m512i bas = _mm512_permutex2var_epi8(table.T[0], indices, table.T[1]);
  const __m512i haut = _mm512_permutex2var_epi8(table.T[2], indices, table.T[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(indices), bas, haut);
}

// The four entries named by the four bytes of indices, in the same order.
[[RZQ_VBMI_INLINE]] inline uint32_t Lire4(const TTable& table, uint32_t indices) {
  const __m512i i = _mm512_set1_epi32(static_cast<int>(indices));  // the low lane matters
  return static_cast<uint32_t>(_mm512_cvtsi512_si32(Lire(table, i)));
}

// The cell numbers of v with a and b exchanged.
[[RZQ_VBMI_INLINE]] inline __m512i Echanger(__m512i v, __m512i a, __m512i b) {
  const __mmask64 sontA = _mm512_cmpeq_epi8_mask(v, a);
  const __mmask64 sontB = _mm512_cmpeq_epi8_mask(v, b);
  return _mm512_mask_mov_epi8(_mm512_mask_mov_epi8(v, sontA, b), sontB, a);
}

// The cell numbers in order: a walk that moves nothing.
constexpr auto kIdentite = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  return t;
}();

// The grid as the vector loops hold it.
struct TGrilleRegistres {
  TTable Cellules, Index;
};

// Evoluer with plain byte b standing in cell pa, given in every byte of a:
// exchange step, then walk.
[[RZQ_VBMI_INLINE]] inline void Evoluer(TGrilleRegistres& g, const uint8_t* echange,
                                        const TParcoursCompose* parcours, uint8_t b, __m512i a) {
  const __m512i e = _mm512_set1_epi8(static_cast<char>(echange[b]));
  const TParcoursCompose& w = parcours[b];
  const TTable destination = Charger(w.Destination);
  TTable cellules, index;
  for (int k = 0; k < 4; ++k) {
    const __m512i source = _mm512_load_si512(w.Source + 64 * k);
    cellules.T[k] = Lire(g.Cellules, Echanger(source, a, e));
    index.T[k] = Lire(destination, Echanger(g.Index.T[k], a, e));
  }
  g.Cellules = cellules;
  g.Index = index;
}

// Zero-fills a loop's 256-byte copy of the state. The empty asm reads the
// array, so the optimiser keeps the stores; unlike a call to Effacer, it does
// not let the array's address escape, which would cost the loop its freedom to
// reorder the copy's reads and writes.
[[RZQ_VBMI_INLINE]] inline void EffacerCopie(uint8_t (&copie)[256]) {
  const __m512i zero = _mm512_setzero_si512();
  for (int k = 0; k < 4; ++k) _mm512_store_si512(copie + 64 * k, zero);
  asm volatile("" : : "m"(copie));
}

// Secure mode: the state goes back to the grid's arrays, and the check reads
// them there.
[[RZQ_VBMI_INLINE]] inline bool Controler(const TGrilleRegistres& g, const TEtatNoyau& etat,
                                          TControleGrille controle) {
  Stocker(g.Cellules, etat.Grille);
  Stocker(g.Index, etat.Index);
  return controle(etat.Grille, etat.Index);
}

// The methods' draws, Hasard's bounded draw over a reader of the generator
// that makes no call.
struct TTirageLot {
  TIARand::TLecteurLots& Lecteur;
  [[gnu::always_inline]] uint8_t operator()(uint16_t n) { return Borner(Lecteur.Next(), n); }
};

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
  const TControleGrille controle = ControleGrille();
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
    // The method without a branch while the batch holds two outputs, as
    // most methods draw; otherwise, and for a method that may draw more,
    // with draws.
    TBlocCellules bloc;
    uint8_t tirages = 0;
    if (lecteur.Disponibles() >= 2) [[likely]] {
      tirages = methodes::SurDeuxSorties(numero, p >> 4, p & 15, lecteur.Apercu(0),
                                         lecteur.Apercu(1), bloc);
    }
    if (tirages != 0) [[likely]] {
      lecteur.Sauter(tirages);
    } else {
      bloc = methodes::Methode(tirage, numero, p >> 4, p & 15);
    }
    const uint32_t octets = Lire4(g.Cellules, bloc.Cellules);
    std::memcpy(chiffre + ecrits, &octets, 4);
    ++comptes[numero];
    Evoluer(g, echange, parcours, b, cellule);
    for (int k = 0; k < kPasParOctet; ++k) lecteur.Avancer();
    if constexpr (Securise) {
      if (!Controler(g, etat, controle)) [[unlikely]] {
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
  const TControleGrille controle = ControleGrille();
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
    TFenetre c;
    for (int i = 0; i < 4; ++i) {
      const unsigned avant = index[chiffre[lus + i]];
      const unsigned echangee = avant == pa ? pb : avant == pb ? pa : avant;
      const uint8_t cellule = destination[echangee];
      c[i] = {static_cast<uint8_t>(cellule >> 4), static_cast<uint8_t>(cellule & 15)};
    }
    Stocker(g.Index, index);
    uint8_t ligne, colonne;
    const uint8_t longueur = reconnaissance::ReconnaitreSansSaut(c, ligne, colonne);
    if (longueur == 0) break;
    const auto p = static_cast<uint8_t>(ligne << 4 | colonne);
    const uint8_t octet = cellules[p];
    Evoluer(g, echange, parcours, octet, _mm512_set1_epi8(static_cast<char>(p)));
    Stocker(g.Cellules, cellules);
    destination = parcours[octet].Destination;
    pa = p;
    pb = echange[octet];
    if constexpr (Securise) {
      if (!Controler(g, etat, controle)) [[unlikely]] {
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

}  // namespace

// One loop without a call for the plain mode, so that the state stays in
// registers; the secure loop calls the grid check after every byte.
[[RZQ_VBMI, gnu::flatten]] bool ChiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* numeros,
                                                  uint64_t* comptes, const uint8_t* clair,
                                                  std::size_t n, uint8_t* chiffre,
                                                  TAvancementLot& avancement) {
  return etat.Securise ? ChiffrerLot<true>(etat, numeros, comptes, clair, n, chiffre, avancement)
                       : ChiffrerLot<false>(etat, numeros, comptes, clair, n, chiffre, avancement);
}

[[RZQ_VBMI, gnu::flatten]] bool DechiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* chiffre,
                                                    std::size_t disponibles, uint8_t* clair,
                                                    std::size_t place, TAvancementLot& avancement) {
  return etat.Securise ? DechiffrerLot<true>(etat, chiffre, disponibles, clair, place, avancement)
                       : DechiffrerLot<false>(etat, chiffre, disponibles, clair, place, avancement);
}

}  // namespace rzq::formes

#endif
