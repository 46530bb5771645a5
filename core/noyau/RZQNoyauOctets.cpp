/*
 * Maps a kernel form to its byte-test encoder and decoder passes.
 */
#include "RZQNoyauOctets.h"

#include "RZQFormesOctets.h"

namespace rzq {

TFormeOctets FormeOctets(EFormeFlux forme) {
#if defined(__x86_64__)
  if (forme == EFormeFlux::Avx512Vbmi) {
    return {formes::ChiffrerOctetsLotAvx512, formes::DechiffrerOctetsLotAvx512};
  }
#endif
  (void)forme;
  // Any other form lands here, as does every form off x86-64.
  return {formes::ChiffrerOctetsLotPortable, formes::DechiffrerOctetsLotPortable};
}

}  // namespace rzq
