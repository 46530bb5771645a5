// The kernel's scalar loops (RZQPasScalaire.h) with the grid check in AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "RZQPasScalaire.h"

namespace rzq::formes {

namespace {

// 32 look-ups at a time in the 256 cells held as sixteen 16-byte tables:
// every table is looked up at the index's low nibble (a byte shuffle), then
// a tree of byte blends keeps, for each index, the answer of the table that
// its high nibble names, one bit of it per level (a blend reads the top bit
// of each mask byte; a 16-bit shift left by 3, 2 or 1 brings bit 4, 5 or 6
// of every byte there). 31 shuffles and blends per 32 look-ups: about half
// the operations of masking each table's indexes apart before its shuffle.
[[gnu::target("avx2")]] bool ControleAvx2(const uint8_t* cellules, const uint8_t* index) {
  __m256i tables[16];
  for (int t = 0; t < 16; ++t) {
    tables[t] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(cellules + 16 * t)));
  }
  const __m256i basQuartet = _mm256_set1_epi8(0x0F);
  __m256i attendu = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  __m256i ecart = _mm256_setzero_si256();
  for (int c = 0; c < 256; c += 32) {
    const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + c));
    const __m256i colonne = _mm256_and_si256(i, basQuartet);
    const __m256i bit4 = _mm256_slli_epi16(i, 3), bit5 = _mm256_slli_epi16(i, 2);
    const __m256i bit6 = _mm256_slli_epi16(i, 1);
    __m256i paires[8];
    for (int t = 0; t < 8; ++t) {
      paires[t] = _mm256_blendv_epi8(_mm256_shuffle_epi8(tables[2 * t], colonne),
                                     _mm256_shuffle_epi8(tables[2 * t + 1], colonne), bit4);
    }
    __m256i quadruples[4];
    for (int t = 0; t < 4; ++t) {
      quadruples[t] = _mm256_blendv_epi8(paires[2 * t], paires[2 * t + 1], bit5);
    }
    const __m256i bas = _mm256_blendv_epi8(quadruples[0], quadruples[1], bit6);
    const __m256i haut = _mm256_blendv_epi8(quadruples[2], quadruples[3], bit6);
    const __m256i lu = _mm256_blendv_epi8(bas, haut, i);  // bit 7
    ecart = _mm256_or_si256(ecart, _mm256_xor_si256(lu, attendu));
    attendu = _mm256_add_epi8(attendu, _mm256_set1_epi8(32));
  }
  return _mm256_testz_si256(ecart, ecart) != 0;
}

bool ProcesseurAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

}  // namespace

extern constinit const TFormeNoyau kFormeAvx2 =
    scalaire::Forme<ControleAvx2>("avx2", ProcesseurAvx2);

}  // namespace rzq::formes

#endif
