// The grid in vector registers, for the kernel's vector form
// (RZQFormeAvx512Vbmi.cpp, processors with AVX-512 VBMI), whose steps the
// bench times and the emulation's tests check one by one: a table of 256
// bytes held in four registers, looked up by byte permutations, a grid's
// evolution as two whole permutations (the cells by the composed walk,
// RZQParcours; the index by its inverse), and its exact check.
#pragma once
#if defined(__x86_64__) || defined(RZQ_AVX512_EMULE)

#include <array>
#include <cstdint>

#include "RZQIntrinseques512.h"
#include "RZQNoyau.h"
#include "RZQTools.h"

namespace RZQ_ESPACE_512 {

#define RZQ_VBMI RZQ_CIBLE("avx512f,avx512bw,avx512vbmi")
#define RZQ_VBMI_INLINE RZQ_CIBLE("avx512f,avx512bw,avx512vbmi"), gnu::always_inline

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
[[RZQ_VBMI_INLINE]] inline __m512i Transposer(__m512i v, __m512i a, __m512i b) {
  const __mmask64 sontA = _mm512_cmpeq_epi8_mask(v, a);
  const __mmask64 sontB = _mm512_cmpeq_epi8_mask(v, b);
  return _mm512_mask_mov_epi8(_mm512_mask_mov_epi8(v, sontA, b), sontB, a);
}

// The cell numbers in order: a walk that moves nothing.
inline constexpr auto kIdentite = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  return t;
}();

// The grid as the vector loops hold it; Echanger and Parcourir are its two
// steps of the evolution (EvoluerGrille, RZQParcours.h). The rule that calls
// them has no target: they are left to the inliner (the form's loops flatten
// their whole call tree).
struct TGrilleRegistres {
  TTable Cellules, Index;

  // The exchange of cells a and e (each given in every byte), as the walk
  // takes it up.
  struct TTransposition {
    __m512i A, E;
  };
  [[RZQ_VBMI]] static TTransposition Echanger(const __m512i& a, const __m512i& e) {
    return {a, e};
  }

  // The walk w after the exchange t, as permutations of cell numbers:
  // cells'[p] = cells[t(Source[p])], index'[v] = Destination[t(index[v])].
  [[RZQ_VBMI]] void Parcourir(const TTransposition& t, const TParcoursCompose& w) {
    const TTable destination = Charger(w.Destination);
    TTable cellules, index;
    for (int k = 0; k < 4; ++k) {
      const __m512i source = _mm512_load_si512(w.Source + 64 * k);
      cellules.T[k] = Lire(Cellules, Transposer(source, t.A, t.E));
      index.T[k] = Lire(destination, Transposer(Index.T[k], t.A, t.E));
    }
    Cellules = cellules;
    Index = index;
  }
};

// A grid's cells and index into registers, and back.
[[RZQ_VBMI_INLINE]] inline TGrilleRegistres Charger(const TEtatNoyau& etat) {
  return {Charger(etat.Grille), Charger(etat.Index)};
}
[[RZQ_VBMI_INLINE]] inline void Stocker(const TGrilleRegistres& g, const TEtatNoyau& etat) {
  Stocker(g.Cellules, etat.Grille);
  Stocker(g.Index, etat.Index);
}

// The evolution (EvoluerGrille) with plain byte b standing in cell pa, given
// in every byte of a.
[[RZQ_VBMI_INLINE]] inline void Evoluer(TGrilleRegistres& g, const uint8_t* echange,
                                        const TParcoursCompose* parcours, uint8_t b, __m512i a) {
  EvoluerGrille(g, a, _mm512_set1_epi8(static_cast<char>(echange[b])), parcours[b]);
}

// The exact check of a grid in registers: cells[index[v]] == v for every v,
// which holds exactly when the cells are a permutation and the index is its
// inverse (RZQControle.h). The form's loops and its grid check run it.
[[RZQ_VBMI_INLINE]] inline bool ControleRegistres(const TGrilleRegistres& g) {
  __mmask64 ecart = 0;
  for (int k = 0; k < 4; ++k) {
    const __m512i attendu = _mm512_loadu_si512(kIdentite.data() + 64 * k);
    ecart |= _mm512_cmpneq_epi8_mask(Lire(g.Cellules, g.Index.T[k]), attendu);
  }
  return ecart == 0;
}

// After a batch, called by the form's entry points once the batch's loop has
// returned: the vector registers and the stack under the entry point still
// hold the state the batch worked on (its grid in registers, what the
// compiler spilled, the copies of the state, the generator's batch reader).
// Zeroes all 32 vector registers, and the stack where the loop's frame was.
[[gnu::noinline]] void EffacerTraces();

}  // namespace RZQ_ESPACE_512

#endif
