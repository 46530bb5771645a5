// The kernel's portable form: the scalar loops (RZQPasScalaire.h) and the
// grid check in plain C++, for every processor.
#include "RZQPasScalaire.h"

namespace rzq::formes {

namespace {

// One look-up and one compare per value, accumulated without a branch.
bool ControlePortable(const uint8_t* cellules, const uint8_t* index) {
  unsigned ecart = 0;
  for (unsigned v = 0; v < 256; ++v) ecart |= cellules[index[v]] ^ v;
  return ecart == 0;
}

}  // namespace

extern constinit const TFormeFlux kFormePortable =
    scalaire::Forme<ControlePortable>("portable", nullptr);

}  // namespace rzq::formes
