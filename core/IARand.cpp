/*
 * Seeds and runs a 256-word generator. Seed bytes are added into Results, Init spreads them
 * through Memory, and the first batch then overwrites Results with outputs, so one array serves
 * both roles in turn. TLecteurLots works on a copy of Memory and runs ahead of the generator until
 * Rendre writes its position back; TSauvegarde copies the five state fields out and in.
 */
#include "IARand.h"

#include <algorithm>
#include <cstring>

namespace rzq {

namespace {

constexpr uint32_t kOrDor = 0x9E3779B9;  // the golden-ratio constant of ISAAC

// ISAAC's mixing round over the eight working words a..h.
// clang-format off
inline void Mix(uint32_t (&w)[8]) {
  uint32_t &a = w[0], &b = w[1], &c = w[2], &d = w[3], &e = w[4], &f = w[5], &g = w[6], &h = w[7];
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

void TIARand::Ensemencer(uint32_t graine) {
  Clear();
  AddInteger(graine);
  Init();
}

void TIARand::AddByte(uint8_t v) {
  if (SeedIndex > kOctetsGraine - 1) SeedIndex = 0;
  uint32_t& mot = Results[SeedIndex / 4];
  const int decalage = 8 * (SeedIndex % 4);
  // The sum is cut to 8 bits before it goes back, so no carry reaches the neighbouring byte: 0xF0
  // plus 0x20 stores 0x10.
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

void TIARand::Init() {
  Carry = 0;
  uint32_t w[8];
  std::fill(std::begin(w), std::end(w), kOrDor);
  for (int i = 0; i < 4; ++i) Mix(w);

  // Two passes: the seed area into the memory, then the memory over itself.
  for (const uint32_t* source : {Results, Memory}) {
    // The second pass lets the last seed words affect the first memory words, which the first pass
    // had already written.
    for (int i = 0; i < kTaille; i += 8) {
      for (int k = 0; k < 8; ++k) w[k] += source[i + k];
      Mix(w);
      std::copy(std::begin(w), std::end(w), Memory + i);
    }
  }
  Effacer(w, sizeof w);

  Generate();
  // Next decrements before it reads, so the first output is Results[255].
  Remaining = kTaille;
}

void TIARand::Generate() {
  uint32_t b = Carry;
  for (int i = 0; i < kTaille; ++i) Pas(Memory, Results, i, b);
  Carry = b;
}

// Courant points into the generator's own Results until the first Basculer, so the generator must
// stay alive and draw nothing meanwhile.
TIARand::TLecteurLots::TLecteurLots(const TIARand& generateur)
    : Courant(generateur.Results),
      Reste(generateur.Remaining),
      Report(generateur.Carry),
      ReportCourant(generateur.Carry) {
  std::copy(std::begin(generateur.Memory), std::end(generateur.Memory), Memoire);
}

TIARand::TLecteurLots::~TLecteurLots() {
  Effacer(Prepares, sizeof Prepares);
  Effacer(Memoire, sizeof Memoire);
  Effacer(&Report, sizeof Report);
  Effacer(&ReportCourant, sizeof ReportCourant);
}

void TIARand::TLecteurLots::Rendre(TIARand& generateur) const {
  // Without a switch of batch, the generator's Results, Memory and Carry still match the current
  // batch, and only the count has moved.
  if (Bascule) {
    std::copy(Courant, Courant + kTaille, generateur.Results);
    std::copy(std::begin(Memoire), std::end(Memoire), generateur.Memory);
    // Memoire is Etape steps into the next batch. They are undone last first, because each undo
    // reads a word that must stand as its step left it: with Etape 3, steps 2, 1, then 0.
    for (int i = Etape - 1; i >= 0; --i) DefairePas(generateur.Memory, Prepares[Prepare], i);
    generateur.Carry = ReportCourant;
  }
  generateur.Remaining = Reste;
}

TIARand::TSauvegarde::~TSauvegarde() {
  Effacer(Results, sizeof Results);
  Effacer(Memory, sizeof Memory);
  Effacer(&Remaining, sizeof Remaining);
  Effacer(&Carry, sizeof Carry);
  Effacer(&SeedIndex, sizeof SeedIndex);
}

void TIARand::TSauvegarde::Prendre(const TIARand& generateur) {
  std::memcpy(Results, generateur.Results, sizeof Results);
  std::memcpy(Memory, generateur.Memory, sizeof Memory);
  Remaining = generateur.Remaining;
  Carry = generateur.Carry;
  SeedIndex = generateur.SeedIndex;
}

// Needs an earlier Prendre: the saved Results and Memory have no initial values.
void TIARand::TSauvegarde::Restaurer(TIARand& generateur) const {
  std::memcpy(generateur.Results, Results, sizeof Results);
  std::memcpy(generateur.Memory, Memory, sizeof Memory);
  generateur.Remaining = Remaining;
  generateur.Carry = Carry;
  generateur.SeedIndex = SeedIndex;
}

}  // namespace rzq
