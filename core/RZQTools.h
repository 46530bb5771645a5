// What every cipher unit shares: the process-wide generator, the one bounded
// draw, the exception classes (Exception itself from RZQBase.h), a cell's
// position, the cipher block type and the tick counter (RZQBase.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IARand.h"
#include "RZQBase.h"

namespace rzq {

// The process-wide generator. Built on first use (each program calls it once
// at start-up, before any draw), destroyed and wiped at exit after every object
// whose construction used it. Every draw is Hasard's, or the same draw made
// by a stream loop that reads the generator's outputs itself (Borner over
// TIARand::TLecteurLots); tests and `--seed` may put it into a known state
// through its public seeding operations. Inline, so
// that a draw costs no call.
inline TIARand& GenerateurCommun() {
  static const std::unique_ptr<TIARand> generateur(new TIARand);  // in a secret region
  return *generateur;
}

// The one bounded draw: the next output of GenerateurCommun modulo min(n, 256).
// Every call consumes exactly one output. A bound of 0 has no remainder: it is
// taken as 256, so Hasard(0) returns a full random byte. Borner is that
// bound, for the loops that read the generator's outputs themselves.
constexpr uint8_t Borner(uint32_t sortie, uint16_t n) {
  const uint32_t borne = (n == 0 || n > 256) ? 256u : n;
  return static_cast<uint8_t>(sortie % borne);
}
inline uint8_t Hasard(uint16_t n) {
  return Borner(GenerateurCommun().Next(), n);
}
// Hasard's draw over a reader of the generator's batches, for the loops that
// must make no call.
struct TTirageLot {
  TIARand::TLecteurLots& Lecteur;
  [[gnu::always_inline]] uint8_t operator()(uint16_t n) { return Borner(Lecteur.Next(), n); }
};

// The shuffle of the grid and of the exchange table: 256 swaps (not 255) of
// two distinct indexes, a := Hasard(256), then b := Hasard(256) drawn again
// while it equals a. Not Fisher-Yates: the draws follow exactly this pattern.
template <typename TEchanger>
void MelangerParEchanges(TEchanger echanger) {
  for (int n = 0; n < 256; ++n) {
    const uint8_t a = Hasard(256);
    uint8_t b = Hasard(256);
    while (b == a) b = Hasard(256);
    echanger(a, b);
  }
}

// Errors of the grid (and of the units built on it).
class ERZQException : public Exception {
 public:
  using Exception::Exception;
};

// Position of a cell: Ligne = index div 16, Colonne = index mod 16. Held as one
// 16-bit little-endian value, Ligne is the low byte.
struct TCoordonnees {
  uint8_t Ligne;
  uint8_t Colonne;
};

// One cipher block: 2, 3 or 4 bytes laid out as the encoding method writes them.
// The owner reuses one block for every byte, so resizing it never allocates
// after the first use.
using TBlocChiffre = std::vector<uint8_t>;

// Runs an action when the scope ends, however it ends (wiping buffers).
template <typename TAction>
class TALaSortie {
 public:
  explicit TALaSortie(TAction action) : Action(std::move(action)) {}
  ~TALaSortie() { Action(); }
  TALaSortie(const TALaSortie&) = delete;
  TALaSortie& operator=(const TALaSortie&) = delete;

 private:
  TAction Action;
};

}  // namespace rzq
