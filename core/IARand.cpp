#include "IARand.h"

#include <algorithm>

#include "RZQTools.h"

namespace rzq {

namespace {

constexpr uint32_t kOrDor = 0x9E3779B9;  // the golden-ratio constant of ISAAC

// ISAAC's mixing round over the eight working words.
// clang-format off
inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t& f,
                uint32_t& g, uint32_t& h) {
  a ^= b << 11; d += a; b += c;
  b ^= c >> 2;  e += b; c += d;
  c ^= d << 8;  f += c; d += e;
  d ^= e >> 16; g += d; e += f;
  e ^= f << 10; h += e; f += g;
  f ^= g >> 4;  a += f; g += h;
  g ^= h << 8;  b += g; h += a;
  h ^= a >> 9;  c += h; a += b;
}
// clang-format on

}  // namespace

TIARand::TIARand() {
  Clear();
  Reset();
}

TIARand::~TIARand() {
  Clear();
}

void TIARand::Clear() {
  Effacer(Results, sizeof Results);
  Effacer(Memory, sizeof Memory);
  Effacer(&Remaining, sizeof Remaining);
  Effacer(&Carry, sizeof Carry);
  Effacer(&SeedIndex, sizeof SeedIndex);
}

void TIARand::Reset() {
  Clear();
  GatherEntropy();
  Init();
}

void TIARand::AddByte(uint8_t v) {
  if (SeedIndex > kOctetsGraine - 1) SeedIndex = 0;
  uint32_t& mot = Results[SeedIndex / 4];
  const int decalage = 8 * (SeedIndex % 4);
  const uint32_t octet = ((mot >> decalage) + v) & 0xFF;
  mot = (mot & ~(uint32_t{0xFF} << decalage)) | (octet << decalage);
  ++SeedIndex;
}

void TIARand::AddInteger(uint32_t v) {
  AddByte(static_cast<uint8_t>(v >> 24));
  AddByte(static_cast<uint8_t>(v >> 16));
  AddByte(static_cast<uint8_t>(v >> 8));
  AddByte(static_cast<uint8_t>(v));
}

void TIARand::AddBuffer(void* p, int32_t len) {
  if (len <= 0) return;
  const auto* octets = static_cast<const uint8_t*>(p);
  for (int32_t i = 0; i < len; ++i) AddByte(octets[i]);
  Effacer(p, static_cast<std::size_t>(len));
}

void TIARand::ChargerSorties(std::span<const uint32_t> sorties) {
  const int n = static_cast<int>(std::min<std::size_t>(sorties.size(), kTaille));
  for (int i = 0; i < n; ++i) Results[n - 1 - i] = sorties[i];
  Remaining = n;
}

uint8_t TIARand::SeedByte(int k) const {
  return static_cast<uint8_t>(Results[k / 4] >> (8 * (k % 4)));
}

void TIARand::Init() {
  Carry = 0;
  uint32_t a = kOrDor, b = kOrDor, c = kOrDor, d = kOrDor;
  uint32_t e = kOrDor, f = kOrDor, g = kOrDor, h = kOrDor;
  for (int i = 0; i < 4; ++i) Mix(a, b, c, d, e, f, g, h);

  // Two passes: the seed area into the memory, then the memory over itself.
  // clang-format off
  for (const uint32_t* source : {Results, Memory}) {
    for (int i = 0; i < kTaille; i += 8) {
      a += source[i];     b += source[i + 1];
      c += source[i + 2]; d += source[i + 3];
      e += source[i + 4]; f += source[i + 5];
      g += source[i + 6]; h += source[i + 7];
      Mix(a, b, c, d, e, f, g, h);
      Memory[i] = a;     Memory[i + 1] = b;
      Memory[i + 2] = c; Memory[i + 3] = d;
      Memory[i + 4] = e; Memory[i + 5] = f;
      Memory[i + 6] = g; Memory[i + 7] = h;
    }
  }
  // clang-format on
  Effacer(&a, sizeof a);
  Effacer(&b, sizeof b);
  Effacer(&c, sizeof c);
  Effacer(&d, sizeof d);
  Effacer(&e, sizeof e);
  Effacer(&f, sizeof f);
  Effacer(&g, sizeof g);
  Effacer(&h, sizeof h);

  Generate();
  Remaining = kTaille;
}

void TIARand::Generate() {
  uint32_t b = Carry;
  for (int i = 0; i < kTaille; ++i) {
    const uint32_t x = Memory[i];
    const uint32_t y = Memory[x & 0xFF] + b;
    Memory[i] = y;
    b = Memory[(y >> 8) & 0xFF] + x;
    Results[i] = b;
  }
  Carry = b;
}

}  // namespace rzq
