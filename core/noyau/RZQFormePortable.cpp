// The kernel's portable form: the scalar loops (RZQPasScalaire.h) and the
// grid check in plain C++, for every processor.
#include "RZQPasScalaire.h"

namespace rzq::formes {

namespace {

// Eight values a step: the eight cells that their index entries name,
// gathered into one 64-bit word and compared with the eight values at once.
// The vectoriser stays off: without a gather of bytes, its loop took 205 ns
// a check against 66 for this one on the machine of the README's budget;
// taking the entries out of one 64-bit load by shifts, rather than reading
// them one by one, took 86. Unrolled whole: the loop's own counting is a
// fifth of its work. Aligned on a cache line, so that its 4.5 KiB of code
// run alike whatever the link puts before them (3 % of the self-test from
// one order of the core's files to another).
#if defined(__clang__)  // the fuzzers' build: clang has no optimize attribute
#define RZQ_SANS_VECTORISEUR gnu::aligned(64)
#else
#define RZQ_SANS_VECTORISEUR gnu::optimize("no-tree-vectorize"), gnu::aligned(64)
#endif
[[RZQ_SANS_VECTORISEUR]] bool ControlePortable(const uint8_t* cellules, const uint8_t* index) {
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
#undef RZQ_SANS_VECTORISEUR

}  // namespace

extern constinit const TFormeNoyau kFormePortable =
    scalaire::Forme<ControlePortable>("portable", nullptr);

}  // namespace rzq::formes
