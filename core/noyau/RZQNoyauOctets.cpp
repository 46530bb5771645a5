#include "RZQNoyauOctets.h"

#include "RZQFormesOctets.h"

namespace rzq {

TTesterOctetsLot TesterOctetsLot(EFormeFlux forme) {
#if defined(__x86_64__)
  if (forme == EFormeFlux::Avx512Vbmi) return formes::TesterOctetsLotAvx512;
#endif
  (void)forme;
  return formes::TesterOctetsLotPortable;
}

}  // namespace rzq
