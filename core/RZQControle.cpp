#include "RZQControle.h"

#include "noyau/RZQProcesseur.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rzq {

namespace {

// One look-up and one compare per value, accumulated without a branch.
bool ControlePortable(const uint8_t* cellules, const uint8_t* index) {
  unsigned ecart = 0;
  for (unsigned v = 0; v < 256; ++v) ecart |= cellules[index[v]] ^ v;
  return ecart == 0;
}

#if defined(__x86_64__)

// 32 look-ups at a time in the 256 cells held as sixteen 16-byte tables: the
// table whose number is the index's high nibble answers, the others give 0
// (the saturating add sets the top bit of every index outside the table, and
// a byte shuffle yields 0 for such an index).
[[gnu::target("avx2")]] bool ControleAvx2(const uint8_t* cellules, const uint8_t* index) {
  __m256i tables[16];
  for (int t = 0; t < 16; ++t) {
    tables[t] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(cellules + 16 * t)));
  }
  const __m256i hors = _mm256_set1_epi8(0x70);
  __m256i attendu = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  __m256i ecart = _mm256_setzero_si256();
  for (int c = 0; c < 256; c += 32) {
    const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + c));
    __m256i lu = _mm256_setzero_si256();
    for (int t = 0; t < 16; ++t) {
      const __m256i local =
          _mm256_adds_epu8(_mm256_xor_si256(i, _mm256_set1_epi8(static_cast<char>(t << 4))), hors);
      lu = _mm256_or_si256(lu, _mm256_shuffle_epi8(tables[t], local));
    }
    ecart = _mm256_or_si256(ecart, _mm256_xor_si256(lu, attendu));
    attendu = _mm256_add_epi8(attendu, _mm256_set1_epi8(32));
  }
  return _mm256_testz_si256(ecart, ecart) != 0;
}

// The cells as 128 16-bit words in four registers; a two-register word
// permute reaches 64 words, so two of them and a blend on the index's top bit
// find the word, and a shift on its low bit the byte. 32 look-ups at a time.
[[gnu::target("avx512bw")]] bool ControleAvx512(const uint8_t* cellules, const uint8_t* index) {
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

#endif

std::span<const TFormeControle> Formes() {
#if defined(__x86_64__)
  static const TFormeControle formes[] = {
      {"portable", ControlePortable, true},
      {"avx2", ControleAvx2, Processeur().Avx2},
      {"avx512bw", ControleAvx512, Processeur().Avx512Bw},
  };
#else
  static const TFormeControle formes[] = {{"portable", ControlePortable, true}};
#endif
  return formes;
}

}  // namespace

std::span<const TFormeControle> FormesControle() {
  return Formes();
}

TControleGrille ControleGrille() {
  static const TControleGrille choisie = [] {
    TControleGrille c = ControlePortable;
    for (const TFormeControle& f : Formes()) {
      if (f.Disponible) c = f.Controle;
    }
    return c;
  }();
  return choisie;
}

}  // namespace rzq
