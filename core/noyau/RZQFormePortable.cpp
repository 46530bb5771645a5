// The kernel's portable form: the scalar loops (RZQPasScalaire.h) and the
// grid check in plain C++, for every processor.
#include "RZQPasScalaire.h"

namespace rzq::formes {

namespace {

// Eight values a step: the eight cells that their index entries name,
// gathered into one 64-bit word and compared with the eight values at once.
// The vectoriser stays off: its byte gathers cost this loop twice over on a
// processor without one (205 ns against 66 on the machine of the README's
// budget), and so do the shifts that take the entries out of a 64-bit load
// rather than reading them one by one (86 ns). Unrolled whole: the loop's
// own counting is a fifth of its work.
[[gnu::optimize("no-tree-vectorize")]] bool ControlePortable(const uint8_t* cellules,
                                                             const uint8_t* index) {
  // Byte k of a word (its k-th lowest, as shifts count) for value v + k.
  constexpr uint64_t kPremiers = 0x0706050403020100u;
  uint64_t attendu = kPremiers, ecart = 0;
#pragma GCC unroll 32
  for (unsigned v = 0; v < 256; v += 8) {
    uint64_t lus = 0;
    for (unsigned k = 0; k < 8; ++k) lus |= uint64_t{cellules[index[v + k]]} << (8 * k);
    ecart |= lus ^ attendu;
    attendu += 0x0808080808080808u;
  }
  return ecart == 0;
}

}  // namespace

extern constinit const TFormeFlux kFormePortable =
    scalaire::Forme<ControlePortable>("portable", nullptr);

}  // namespace rzq::formes
