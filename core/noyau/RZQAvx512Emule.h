// A plain C++ stand-in for the AVX-512 types and intrinsics that the kernel's
// AVX-512 VBMI forms use (and the AVX-512 BW grid check), with Intel's
// documented semantics, so that their logic can be compiled and run on a
// processor without AVX-512. Include it instead of <immintrin.h>: it defines
// the same global names, so the two cannot be used in one translation unit.
//
// Vectors are 64 (or 32) bytes in memory order, element 0 first; wider
// elements are assembled from their bytes in little-endian order, as the
// hardware does, whatever the host's byte order. Masks hold one bit per
// element, bit i for element i.
#pragma once

#if defined(_IMMINTRIN_H_INCLUDED) || defined(__IMMINTRIN_H)
#error "RZQAvx512Emule.h replaces <immintrin.h>; do not include both"
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>

struct __m512i {
  alignas(64) uint8_t Octets[64];
};

struct __m256i {
  alignas(32) uint8_t Octets[32];
};

using __mmask64 = uint64_t;
using __mmask32 = uint32_t;

namespace rzq_avx512_emule {

inline uint16_t Mot(const __m512i& v, int i) {
  return static_cast<uint16_t>(v.Octets[2 * i] | v.Octets[2 * i + 1] << 8);
}

inline void PoserMot(__m512i& v, int i, uint16_t m) {
  v.Octets[2 * i] = static_cast<uint8_t>(m);
  v.Octets[2 * i + 1] = static_cast<uint8_t>(m >> 8);
}

inline void PoserMot32(__m512i& v, int i, uint32_t m) {
  for (int k = 0; k < 4; ++k) v.Octets[4 * i + k] = static_cast<uint8_t>(m >> (8 * k));
}

// The aligned forms fault on an address that is not a multiple of 64; the
// emulation stops the program the same way rather than let such a call pass.
inline void ExigerAlignement64(const void* p) {
  if (reinterpret_cast<std::uintptr_t>(p) % 64 != 0) std::abort();
}

}  // namespace rzq_avx512_emule

// Loads and stores.

inline __m512i _mm512_loadu_si512(const void* p) {
  __m512i r;
  std::memcpy(r.Octets, p, 64);
  return r;
}

inline __m512i _mm512_load_si512(const void* p) {
  rzq_avx512_emule::ExigerAlignement64(p);
  return _mm512_loadu_si512(p);
}

inline void _mm512_storeu_si512(void* p, __m512i a) {
  std::memcpy(p, a.Octets, 64);
}

inline void _mm512_store_si512(void* p, __m512i a) {
  rzq_avx512_emule::ExigerAlignement64(p);
  _mm512_storeu_si512(p, a);
}

// No alignment required; the pointer is only a source address.
inline __m256i _mm256_loadu_si256(const __m256i* p) {
  __m256i r;
  std::memcpy(r.Octets, static_cast<const void*>(p), 32);
  return r;
}

// Constants.

inline __m512i _mm512_setzero_si512() {
  return __m512i{};
}

inline __m512i _mm512_set1_epi8(char a) {
  __m512i r;
  std::memset(r.Octets, static_cast<unsigned char>(a), 64);
  return r;
}

inline __m512i _mm512_set1_epi16(short a) {
  __m512i r;
  for (int i = 0; i < 32; ++i) rzq_avx512_emule::PoserMot(r, i, static_cast<uint16_t>(a));
  return r;
}

inline __m512i _mm512_set1_epi32(int a) {
  __m512i r;
  for (int i = 0; i < 16; ++i) rzq_avx512_emule::PoserMot32(r, i, static_cast<uint32_t>(a));
  return r;
}

// Element 0 is the first argument.
inline __m512i _mm512_setr_epi32(int e0, int e1, int e2, int e3, int e4, int e5, int e6, int e7,
                                 int e8, int e9, int e10, int e11, int e12, int e13, int e14,
                                 int e15) {
  const int e[16] = {e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15};
  __m512i r;
  for (int i = 0; i < 16; ++i) rzq_avx512_emule::PoserMot32(r, i, static_cast<uint32_t>(e[i]));
  return r;
}

// Conversions.

// The low 32 bits: bytes 0 to 3, byte 0 lowest.
inline int _mm512_cvtsi512_si32(__m512i a) {
  uint32_t m = 0;
  for (int k = 0; k < 4; ++k) m |= uint32_t{a.Octets[k]} << (8 * k);
  return static_cast<int>(m);
}

// Each of the 32 bytes zero-extended to a 16-bit word.
inline __m512i _mm512_cvtepu8_epi16(__m256i a) {
  __m512i r;
  for (int i = 0; i < 32; ++i) rzq_avx512_emule::PoserMot(r, i, a.Octets[i]);
  return r;
}

// Byte operations.

// For each byte i: bits 0-5 of idx[i] pick a byte of a when bit 6 is clear,
// of b when it is set; bit 7 is ignored.
inline __m512i _mm512_permutex2var_epi8(__m512i a, __m512i idx, __m512i b) {
  __m512i r;
  for (int i = 0; i < 64; ++i) {
    const unsigned j = idx.Octets[i];
    r.Octets[i] = (j & 0x40 ? b : a).Octets[j & 0x3F];
  }
  return r;
}

// b where the mask's bit is set, a elsewhere.
inline __m512i _mm512_mask_blend_epi8(__mmask64 k, __m512i a, __m512i b) {
  __m512i r;
  for (int i = 0; i < 64; ++i) r.Octets[i] = (k >> i & 1 ? b : a).Octets[i];
  return r;
}

// a where the mask's bit is set, src elsewhere.
inline __m512i _mm512_mask_mov_epi8(__m512i src, __mmask64 k, __m512i a) {
  return _mm512_mask_blend_epi8(k, src, a);
}

// The top bit of each byte.
inline __mmask64 _mm512_movepi8_mask(__m512i a) {
  __mmask64 k = 0;
  for (int i = 0; i < 64; ++i) k |= static_cast<__mmask64>(a.Octets[i] >> 7) << i;
  return k;
}

inline __mmask64 _mm512_cmpeq_epi8_mask(__m512i a, __m512i b) {
  __mmask64 k = 0;
  for (int i = 0; i < 64; ++i) k |= __mmask64{a.Octets[i] == b.Octets[i]} << i;
  return k;
}

inline __mmask64 _mm512_cmpneq_epi8_mask(__m512i a, __m512i b) {
  return ~_mm512_cmpeq_epi8_mask(a, b);
}

// 16-bit word operations.

// For each word i: bits 0-4 of idx[i] pick a word of a when bit 5 is clear,
// of b when it is set; bits 6-15 are ignored.
inline __m512i _mm512_permutex2var_epi16(__m512i a, __m512i idx, __m512i b) {
  __m512i r;
  for (int i = 0; i < 32; ++i) {
    const unsigned j = rzq_avx512_emule::Mot(idx, i);
    rzq_avx512_emule::PoserMot(r, i, rzq_avx512_emule::Mot(j & 0x20 ? b : a, j & 0x1F));
  }
  return r;
}

// b where the mask's bit is set, a elsewhere.
inline __m512i _mm512_mask_blend_epi16(__mmask32 k, __m512i a, __m512i b) {
  __m512i r;
  for (int i = 0; i < 32; ++i) {
    rzq_avx512_emule::PoserMot(r, i, rzq_avx512_emule::Mot(k >> i & 1 ? b : a, i));
  }
  return r;
}

// Logical right shift of each word by the low 8 bits of imm; a count above
// 15 gives 0. Words whose mask bit is clear are taken from src.
inline __m512i _mm512_mask_srli_epi16(__m512i src, __mmask32 k, __m512i a, unsigned int imm) {
  const unsigned n = imm & 0xFF;
  __m512i r;
  for (int i = 0; i < 32; ++i) {
    const unsigned m = rzq_avx512_emule::Mot(a, i);
    const auto decale = static_cast<uint16_t>(n > 15 ? 0 : m >> n);
    rzq_avx512_emule::PoserMot(r, i, k >> i & 1 ? decale : rzq_avx512_emule::Mot(src, i));
  }
  return r;
}

inline __m512i _mm512_srli_epi16(__m512i a, unsigned int imm) {
  return _mm512_mask_srli_epi16(a, ~__mmask32{0}, a, imm);
}

// Bit i set when words i of a and b share a set bit.
inline __mmask32 _mm512_test_epi16_mask(__m512i a, __m512i b) {
  __mmask32 k = 0;
  for (int i = 0; i < 32; ++i) {
    k |= __mmask32{(rzq_avx512_emule::Mot(a, i) & rzq_avx512_emule::Mot(b, i)) != 0} << i;
  }
  return k;
}

inline __mmask32 _mm512_cmpneq_epi16_mask(__m512i a, __m512i b) {
  __mmask32 k = 0;
  for (int i = 0; i < 32; ++i) {
    k |= __mmask32{rzq_avx512_emule::Mot(a, i) != rzq_avx512_emule::Mot(b, i)} << i;
  }
  return k;
}

// Sum of each pair of words, modulo 2^16.
inline __m512i _mm512_add_epi16(__m512i a, __m512i b) {
  __m512i r;
  for (int i = 0; i < 32; ++i) {
    rzq_avx512_emule::PoserMot(
        r, i, static_cast<uint16_t>(rzq_avx512_emule::Mot(a, i) + rzq_avx512_emule::Mot(b, i)));
  }
  return r;
}

// Whole-register operations.

inline __m512i _mm512_and_si512(__m512i a, __m512i b) {
  __m512i r;
  for (int i = 0; i < 64; ++i) r.Octets[i] = a.Octets[i] & b.Octets[i];
  return r;
}
