// The kernel's scalar loops (RZQPasScalaire.h) with the grid check in AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "RZQPasScalaire.h"

namespace rzq::formes {

namespace {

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

}  // namespace

extern constinit const TFormeFlux kFormeAvx2 =
    scalaire::Forme<ControleAvx2>("avx2", &TProcesseur::Avx2);

}  // namespace rzq::formes

#endif
