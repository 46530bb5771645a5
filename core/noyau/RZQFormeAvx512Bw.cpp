// The kernel's scalar loops (RZQPasScalaire.h) with the grid check in
// AVX-512 BW, for the processors that have it without VBMI.
#if defined(__x86_64__) || defined(RZQ_AVX512_EMULE)

#include "RZQIntrinseques512.h"
#include "RZQPasScalaire.h"

namespace RZQ_ESPACE_512 {

namespace {

// The cells as 128 16-bit words in four registers; a two-register word
// permute reaches 64 words, so two of them and a blend on the index's top bit
// find the word, and a shift on its low bit the byte. 32 look-ups at a time.
[[RZQ_CIBLE("avx512bw")]] bool ControleAvx512Bw(const uint8_t* cellules, const uint8_t* index) {
  const __m512i g0 = _mm512_loadu_si512(cellules);
  const __m512i g1 = _mm512_loadu_si512(cellules + 64);
  const __m512i g2 = _mm512_loadu_si512(cellules + 128);
  const __m512i g3 = _mm512_loadu_si512(cellules + 192);
  const __m512i octet = _mm512_set1_epi16(0xFF);
  __m512i attendu = _mm512_setr_epi32(0x10000, 0x30002, 0x50004, 0x70006, 0x90008, 0xB000A, 0xD000C,
                                      0xF000E, 0x110010, 0x130012, 0x150014, 0x170016, 0x190018,
                                      0x1B001A, 0x1D001C, 0x1F001E);  // words 0..31
  __mmask32 ecart = 0;
  for (int c = 0; c < 256; c += 32) {
    const __m512i i =
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + c)));
    const __m512i mot = _mm512_srli_epi16(i, 1);
    const __m512i bas = _mm512_permutex2var_epi16(g0, mot, g1);
    const __m512i haut = _mm512_permutex2var_epi16(g2, mot, g3);
    __m512i lu =
        _mm512_mask_blend_epi16(_mm512_test_epi16_mask(i, _mm512_set1_epi16(0x80)), bas, haut);
    lu = _mm512_mask_srli_epi16(lu, _mm512_test_epi16_mask(i, _mm512_set1_epi16(1)), lu, 8);
    ecart |= _mm512_cmpneq_epi16_mask(_mm512_and_si512(lu, octet), attendu);
    attendu = _mm512_add_epi16(attendu, _mm512_set1_epi16(32));
  }
  return ecart == 0;
}

#if !defined(RZQ_AVX512_EMULE)
bool ProcesseurAvx512Bw() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512bw") != 0;
}
#endif

}  // namespace

extern constinit const TFormeNoyau kFormeAvx512Bw =
    scalaire::Forme<ControleAvx512Bw>(RZQ_NOM_512("avx512bw"), RZQ_REQUISE_512(ProcesseurAvx512Bw));

}  // namespace RZQ_ESPACE_512

#endif
