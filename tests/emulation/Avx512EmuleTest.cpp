// The emulated AVX-512 intrinsics against values worked out by hand from
// Intel's definitions: element order, index bits that select or are ignored,
// mask bit order, byte order of the wider elements.
#include "noyau/RZQAvx512Emule.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>

namespace {

using Octets = std::array<uint8_t, 64>;

// Octets has no more than byte alignment, so the read goes through the unaligned store; the
// aligned one could refuse the address.
Octets Lu(__m512i v) {
  Octets o;
  _mm512_storeu_si512(o.data(), v);
  return o;
}

__m512i Vecteur(const Octets& o) {
  return _mm512_loadu_si512(o.data());
}

// Word i is rebuilt from bytes 2i (low) and 2i + 1 (high), whatever the byte order of the host:
// 0x34 then 0x12 give 0x1234. i must stay between 0 and 31.
uint16_t Mot(__m512i v, int i) {
  const Octets o = Lu(v);
  return static_cast<uint16_t>(o[2 * i] | o[2 * i + 1] << 8);
}

// The reverse of Mot: the low byte of each word goes to the even position, so Mot(Mots(m), i)
// gives back m[i].
__m512i Mots(const std::array<uint16_t, 32>& m) {
  Octets o;
  for (int i = 0; i < 32; ++i) {
    o[2 * i] = static_cast<uint8_t>(m[i]);
    o[2 * i + 1] = static_cast<uint8_t>(m[i] >> 8);
  }
  return Vecteur(o);
}

// The words base + i, i from 0 to 31.
std::array<uint16_t, 32> Suite(uint16_t base) {
  std::array<uint16_t, 32> m;
  for (int i = 0; i < 32; ++i) m[i] = static_cast<uint16_t>(base + i);
  return m;
}

// Byte i is f(i).
template <typename F>
__m512i Parties(F f) {
  Octets o;
  // f may return any int, of which the low 8 bits are kept: 5 * 63 = 315 is stored as 59.
  for (int i = 0; i < 64; ++i) o[i] = static_cast<uint8_t>(f(i));
  return Vecteur(o);
}

// The result holds fois times the length of motif, so the mask table must choose pairs whose
// lengths add up to 64.
std::string Repeter(const std::string& motif, int fois) {
  std::string s;
  for (int k = 0; k < fois; ++k) s += motif;
  return s;
}

TEST(Avx512Emule, LoadAndStoreKeepTheByteOrder) {
  alignas(64) uint8_t tampon[130];
  // 3 is odd, so 3 * i + 1 takes different values modulo 256 over any 256 consecutive positions: a
  // byte shifted or swapped within a load shows up.
  for (int i = 0; i < 130; ++i) tampon[i] = static_cast<uint8_t>(3 * i + 1);
  // Offsets 0 and 64 are aligned on 64 bytes, 1 and 63 are not. The last one reads bytes 64 to
  // 127, inside the buffer.
  for (int decalage : {0, 1, 63, 64}) {
    const Octets o = Lu(_mm512_loadu_si512(tampon + decalage));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(o[i], static_cast<uint8_t>(3 * (i + decalage) + 1));
  }
  alignas(64) uint8_t sortie[128] = {};
  _mm512_store_si512(sortie + 64, _mm512_load_si512(tampon));
  // This store must come second: it overwrites byte 64, where the aligned store had put tampon[0],
  // which is 1. Byte 65 still holding tampon[1] then shows that it wrote no further.
  _mm512_storeu_si512(sortie + 1, _mm512_set1_epi8(7));
  EXPECT_EQ(sortie[0], 0);
  EXPECT_EQ(sortie[1], 7);
  EXPECT_EQ(sortie[64], 7);  // the unaligned store wrote bytes 1 to 64
  EXPECT_EQ(sortie[65], tampon[1]);
  EXPECT_EQ(sortie[127], tampon[63]);

  const Octets z = Lu(_mm512_setzero_si512());
  for (uint8_t x : z) EXPECT_EQ(x, 0);
}

TEST(Avx512EmuleDeathTest, AlignedFormsRefuseAnUnalignedAddress) {
  // The alignment is needed for the test itself: without it, tampon + 1 or tampon + 32 could fall
  // on a multiple of 64 by chance.
  alignas(64) uint8_t tampon[128] = {};
  EXPECT_DEATH(static_cast<void>(_mm512_load_si512(tampon + 1)), "");
  // An offset of 32 suits a 256-bit vector but not a 512-bit one, so a check against too small an
  // alignment would let it through.
  EXPECT_DEATH(_mm512_store_si512(tampon + 32, _mm512_setzero_si512()), "");
}

TEST(Avx512Emule, ConstantsLayTheirElementsLittleEndian) {
  struct Cas {
    const char* nom;
    __m512i v;
    std::array<uint8_t, 8> premiers;  // bytes 0 to 7
    std::array<uint8_t, 4> derniers;  // bytes 60 to 63
  };
  // In the last row the first argument of setr lands in bytes 0 to 3 and the sixteenth in bytes 60
  // to 63. -0x01020305 is 0xFEFDFCFB in two's complement, hence FB, FC, FD, FE from the low byte
  // up.
  const Cas cas[] = {
      {"set1_epi8(-1)",
       _mm512_set1_epi8(-1),
       {255, 255, 255, 255, 255, 255, 255, 255},
       {255, 255, 255, 255}},
      {"set1_epi8('A')", _mm512_set1_epi8('A'), {65, 65, 65, 65, 65, 65, 65, 65}, {65, 65, 65, 65}},
      {"set1_epi16(0x0102)", _mm512_set1_epi16(0x0102), {2, 1, 2, 1, 2, 1, 2, 1}, {2, 1, 2, 1}},
      {"set1_epi16(-2)",
       _mm512_set1_epi16(-2),
       {0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF},
       {0xFE, 0xFF, 0xFE, 0xFF}},
      {"set1_epi32(0x01020304)",
       _mm512_set1_epi32(0x01020304),
       {4, 3, 2, 1, 4, 3, 2, 1},
       {4, 3, 2, 1}},
      {"setr_epi32",
       _mm512_setr_epi32(0x04030201, 0x08070605, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         -0x01020305),
       {1, 2, 3, 4, 5, 6, 7, 8},
       {0xFB, 0xFC, 0xFD, 0xFE}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Octets o = Lu(c.v);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(o[i], c.premiers[i]) << "byte " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o[60 + i], c.derniers[i]) << "byte " << 60 + i;
  }
}

TEST(Avx512Emule, Cvtsi512Si32ReadsBytes0To3LittleEndian) {
  struct Cas {
    std::array<uint8_t, 5> octets;  // bytes 0 to 4; the rest are 0xEE
    int attendu;
  };
  // Byte 4 changes from row to row without touching the result, and the sign comes from byte 3:
  // 0x80 there, with zeros below, gives INT_MIN although byte 4 is 0x7F.
  const Cas cas[] = {
      {{0x78, 0x56, 0x34, 0x12, 0xEE}, 0x12345678}, {{0xFF, 0xFF, 0xFF, 0xFF, 0x00}, -1},
      {{0x00, 0x00, 0x00, 0x80, 0x7F}, INT_MIN},    {{0x00, 0x00, 0x00, 0x00, 0xFF}, 0},
      {{0xAB, 0x00, 0x00, 0x00, 0x01}, 0xAB},
  };
  for (const Cas& c : cas) {
    Octets o;
    o.fill(0xEE);
    for (int i = 0; i < 5; ++i) o[i] = c.octets[i];
    EXPECT_EQ(_mm512_cvtsi512_si32(Vecteur(o)), c.attendu);
  }
}

TEST(Avx512Emule, Permutex2varEpi8SelectsByBits0To6AndIgnoresBit7) {
  // a[i] = i and b[i] = 0x80 + i: the result names the byte it came from.
  const __m512i a = Parties([](int i) { return i; });
  // b covers 0x80 to 0xBF and a 0x00 to 0x3F, so no value can come from both.
  const __m512i b = Parties([](int i) { return 0x80 + i; });
  struct Cas {
    uint8_t indice, attendu;
  };
  // Index 0x45 has bit 6 set and 5 in its low six bits: it picks b[5], which is 0x85. 0xFF picks
  // b[63], which is 0xBF.
  const Cas cas[] = {
      {0x00, 0x00}, {0x01, 0x01}, {0x3F, 0x3F},  // a
      {0x40, 0x80}, {0x45, 0x85}, {0x7F, 0xBF},  // bit 6: b
      {0x80, 0x00}, {0xBF, 0x3F},                // bit 7 alone: still a
      {0xC0, 0x80}, {0xFF, 0xBF},                // bits 6 and 7: b
  };
  constexpr int n = sizeof cas / sizeof cas[0];
  // The same index in every byte, then the cases side by side, one per byte.
  for (const Cas& c : cas) {
    const Octets o =
        Lu(_mm512_permutex2var_epi8(a, _mm512_set1_epi8(static_cast<char>(c.indice)), b));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(o[i], c.attendu) << "index " << int{c.indice};
  }
  // With one index everywhere, a result byte that used its neighbour's index would go unnoticed;
  // here adjacent bytes carry different cases.
  const __m512i melange = Parties([&](int i) { return cas[i % n].indice; });
  const Octets o = Lu(_mm512_permutex2var_epi8(a, melange, b));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(o[i], cas[i % n].attendu) << "byte " << i;
}

// For each mask, which operand each byte comes from: 'a' the first vector
// operand (blend's a, mask_mov's src), 'b' the second; byte 0 first.
struct CasMasque64 {
  __mmask64 masque;
  // The leftmost character stands for bit 0, the reverse of how a hexadecimal mask reads: 0xF0
  // sets bits 4 to 7 and gives "aaaabbbb" at the start.
  std::string origines;
};

const CasMasque64 kMasques64[] = {
    {0, Repeter("a", 64)},
    {~__mmask64{0}, Repeter("b", 64)},
    {0x5555555555555555u, Repeter("ba", 32)},
    {0xAAAAAAAAAAAAAAAAu, Repeter("ab", 32)},
    {0x8000000000000001u, "b" + Repeter("a", 62) + "b"},
    {0xFFFFFFFF00000000u, Repeter("a", 32) + Repeter("b", 32)},
    {0x00000000000000F0u, "aaaabbbb" + Repeter("a", 56)},
};

TEST(Avx512Emule, MaskBlendAndMaskMovEpi8FollowTheMaskBits) {
  const __m512i a = Parties([](int i) { return i; });
  const __m512i b = Parties([](int i) { return 0x80 + i; });
  for (const CasMasque64& c : kMasques64) {
    // An assertion rather than an expectation, because the loop below indexes the string up to 63.
    ASSERT_EQ(c.origines.size(), 64u);
    const Octets melange = Lu(_mm512_mask_blend_epi8(c.masque, a, b));
    // The mask comes first in the blend but second here, after the source. Both take b where the
    // bit is set, so one expected value serves the two.
    const Octets deplace = Lu(_mm512_mask_mov_epi8(a, c.masque, b));
    for (int i = 0; i < 64; ++i) {
      const int attendu = c.origines[i] == 'b' ? 0x80 + i : i;
      EXPECT_EQ(melange[i], attendu)
          << std::hex << "mask " << c.masque << " byte " << std::dec << i;
      EXPECT_EQ(deplace[i], attendu)
          << std::hex << "mask " << c.masque << " byte " << std::dec << i;
    }
  }
}

TEST(Avx512Emule, ByteMasksPutByteIAtBitI) {
  struct Cas {
    const char* nom;
    __m512i v;
    __mmask64 hauts;  // movepi8_mask(v)
  };
  // The mask bit is the top bit of each byte. In the "4 i" row it first appears at 4 * 32 = 128,
  // so bytes 32 to 63 set the upper half of the mask.
  const Cas cas[] = {
      {"all 0x80", _mm512_set1_epi8(static_cast<char>(0x80)), ~__mmask64{0}},
      {"all 0x7F", _mm512_set1_epi8(0x7F), 0},
      {"0x80, 0x00 alternating", Parties([](int i) { return i % 2 ? 0 : 0x80; }),
       0x5555555555555555u},
      {"4 i", Parties([](int i) { return 4 * i; }), 0xFFFFFFFF00000000u},
      {"0xFF in byte 63", Parties([](int i) { return i == 63 ? 0xFF : 0x7F; }),
       0x8000000000000000u},
  };
  for (const Cas& c : cas) EXPECT_EQ(_mm512_movepi8_mask(c.v), c.hauts) << c.nom;

  // b differs from a in bytes 0, 5 and 63 only.
  const __m512i a = Parties([](int i) { return i; });
  const __m512i b = Parties([](int i) { return i == 0 || i == 5 || i == 63 ? 0xC0 + i : i; });
  // Bits 0 and 5 make 0x21 and bit 63 the leading 8. The two compares must be exact complements of
  // each other.
  const __mmask64 differents = 0x8000000000000021u;
  EXPECT_EQ(_mm512_cmpeq_epi8_mask(a, b), ~differents);
  EXPECT_EQ(_mm512_cmpneq_epi8_mask(a, b), differents);
  EXPECT_EQ(_mm512_cmpeq_epi8_mask(a, a), ~__mmask64{0});
  EXPECT_EQ(_mm512_cmpneq_epi8_mask(a, a), 0u);
}

TEST(Avx512Emule, Permutex2varEpi16SelectsByBits0To5) {
  const std::array<uint16_t, 32> ma = Suite(0x0100);
  const __m512i a = Mots(ma), b = Mots(Suite(0x0200));
  struct Cas {
    uint16_t indice, attendu;
  };
  // 0xFFE5 keeps 0x25 in its low six bits: bit 5 chooses b and the remaining 5 its word, 0x0205.
  // 0x8003 keeps 3 and stays in a.
  const Cas cas[] = {
      {0x0000, 0x0100}, {0x001F, 0x011F}, {0x0020, 0x0200},
      {0x003F, 0x021F}, {0x0040, 0x0100},  // bit 6 ignored
      {0x0021, 0x0201}, {0xFFE5, 0x0205}, {0x8003, 0x0103},
  };
  constexpr int n = sizeof cas / sizeof cas[0];
  std::array<uint16_t, 32> indices;
  for (int i = 0; i < 32; ++i) indices[i] = cas[i % n].indice;
  const __m512i r = _mm512_permutex2var_epi16(a, Mots(indices), b);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Mot(r, i), cas[i % n].attendu) << "word " << i;
}

TEST(Avx512Emule, MaskedWordShiftsAndCountsOutOfRange) {
  // No shifted result in the table equals 0x1111, so a word kept from src cannot be mistaken for a
  // shifted one.
  const __m512i src = _mm512_set1_epi16(0x1111);
  struct Cas {
    uint16_t valeur;
    unsigned compte;
    bool masque;
    uint16_t attendu;
  };
  // The count is taken modulo 256, then anything above 15 gives zero: 0x104 shifts by 4 and turns
  // 0x1234 into 0x0123, while 16 and 255 clear the word instead of wrapping to a smaller shift.
  const Cas cas[] = {
      {0xABCD, 8, true, 0x00AB},  {0xABCD, 8, false, 0x1111}, {0x8000, 15, true, 0x0001},
      {0xFFFF, 16, true, 0x0000}, {0xFFFF, 0, true, 0xFFFF},  {0x1234, 0x104, true, 0x0123},
      {0xFFFF, 255, true, 0},     {0x00FF, 1, true, 0x007F},
  };
  for (const Cas& c : cas) {
    const __m512i v = _mm512_set1_epi16(static_cast<short>(c.valeur));
    const __m512i masque = _mm512_mask_srli_epi16(src, c.masque ? ~__mmask32{0} : 0, v, c.compte);
    for (int i = 0; i < 32; ++i)
      EXPECT_EQ(Mot(masque, i), c.attendu) << std::hex << c.valeur << " >> " << c.compte;
    // The unmasked form matches a mask of all ones; a row with a cleared mask expects src, which
    // this form does not take.
    if (c.masque) {
      const __m512i plein = _mm512_srli_epi16(v, c.compte);
      for (int i = 0; i < 32; ++i) EXPECT_EQ(Mot(plein, i), c.attendu);
    }
  }
  // Alternating mask: even words shifted, odd words from src.
  const __m512i r = _mm512_mask_srli_epi16(src, 0x55555555u, _mm512_set1_epi16(0x4400), 8);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Mot(r, i), i % 2 ? 0x1111 : 0x0044) << "word " << i;
}

TEST(Avx512Emule, WordOperations) {
  const std::array<uint16_t, 32> ma = Suite(0x0100);
  const __m512i a = Mots(ma), b = Mots(Suite(0x0200));

  const __m512i melange = _mm512_mask_blend_epi16(0xAAAAAAAAu, a, b);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Mot(melange, i), (i % 2 ? 0x0200 : 0x0100) + i);
  const __m512i extremes = _mm512_mask_blend_epi16(0x80000001u, a, b);
  EXPECT_EQ(Mot(extremes, 0), 0x0200);
  EXPECT_EQ(Mot(extremes, 1), 0x0101);
  EXPECT_EQ(Mot(extremes, 31), 0x021F);

  // Words 0x0100 + i share bit 8 with 0x0100; bit 0 with 1 exactly when i is odd.
  EXPECT_EQ(_mm512_test_epi16_mask(a, _mm512_set1_epi16(0x0100)), 0xFFFFFFFFu);
  // A mask bit is set when the AND of the two words is not zero; odd words have bit 0 set, hence
  // the A pattern.
  EXPECT_EQ(_mm512_test_epi16_mask(a, _mm512_set1_epi16(1)), 0xAAAAAAAAu);
  EXPECT_EQ(_mm512_test_epi16_mask(a, _mm512_set1_epi16(0x0200)), 0u);
  // Both bytes of a word count: 0x00FF against 0xFF00 shares nothing.
  EXPECT_EQ(_mm512_test_epi16_mask(_mm512_set1_epi16(0x00FF), _mm512_set1_epi16(-256)), 0u);

  // a and b agree in their low bytes only: the compare is on whole words.
  EXPECT_EQ(_mm512_cmpneq_epi16_mask(a, b), 0xFFFFFFFFu);
  EXPECT_EQ(_mm512_cmpneq_epi16_mask(a, a), 0u);
  // Once the high bytes are cleared, word i is i on both sides, so no difference is left.
  EXPECT_EQ(_mm512_cmpneq_epi16_mask(_mm512_and_si512(a, _mm512_set1_epi16(0xFF)),
                                     _mm512_and_si512(b, _mm512_set1_epi16(0xFF))),
            0u);
  std::array<uint16_t, 32> mc = ma;
  mc[3] = 0x0000;
  // Word 31 goes from 0x011F to 0x011E, a single bit, which must be enough to set bit 31; word 3
  // accounts for the 8 in the expected mask.
  mc[31] = 0x011E;
  EXPECT_EQ(_mm512_cmpneq_epi16_mask(a, Mots(mc)), 0x80000008u);

  struct CasSomme {
    short x, y;
    uint16_t somme;
  };
  // Sums wrap modulo 65536 and do not saturate: 0x7FFF + 1 gives 0x8000, and -1 + -1 gives 0xFFFE.
  const CasSomme sommes[] = {{1, 2, 3},
                             {-1, 1, 0},
                             {0x7FFF, 1, 0x8000},
                             {-1, -1, 0xFFFE},
                             {0x00FF, 1, 0x0100}};  // the carry crosses into the high byte
  for (const CasSomme& c : sommes) {
    const __m512i s = _mm512_add_epi16(_mm512_set1_epi16(c.x), _mm512_set1_epi16(c.y));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Mot(s, i), c.somme) << c.x << " + " << c.y;
  }

  const Octets et =
      Lu(_mm512_and_si512(Parties([](int i) { return i * 5; }), _mm512_set1_epi8(0x0F)));
  // Parties cuts i * 5 to a byte, which leaves its low four bits alone: for i = 63, 315 and the
  // stored 59 both give 11.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(et[i], (i * 5) & 0x0F);
}

TEST(Avx512Emule, Cvtepu8Epi16ExtendsWithoutSign) {
  uint8_t octets[33];
  // From index 16 on the bytes run from 0x90 to 0xA0, all with the top bit set, so a sign
  // extension would fill the high byte of their words.
  for (int i = 0; i < 33; ++i) octets[i] = static_cast<uint8_t>(i < 16 ? i : 0x80 + i);
  octets[20] = 0xFF;
  // From byte 1: the load has no alignment requirement.
  const __m512i mots =
      _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(octets + 1)));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Mot(mots, i), octets[i + 1]) << "word " << i;
  EXPECT_EQ(Mot(mots, 0), 0x0001);
  EXPECT_EQ(Mot(mots, 19), 0x00FF);  // zero-extended, not 0xFFFF
  EXPECT_EQ(Mot(mots, 31), 0x00A0);  // byte 32, the last one loaded
}

}  // namespace
