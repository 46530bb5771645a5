// The byte-test kernel's forms (RZQNoyauOctets.h), for its table only.
#pragma once

#include "RZQNoyauOctets.h"

namespace rzq::formes {

void TesterOctetsLotPortable(const TEtatNoyau& chiffre, const uint8_t* numeros, uint64_t* comptes,
                             const TEtatNoyau& dechiffre, TSourceOctets source, uint32_t n,
                             TAvancementOctets& avancement);
#if defined(__x86_64__)
void TesterOctetsLotAvx512(const TEtatNoyau& chiffre, const uint8_t* numeros, uint64_t* comptes,
                           const TEtatNoyau& dechiffre, TSourceOctets source, uint32_t n,
                           TAvancementOctets& avancement);
#endif

}  // namespace rzq::formes
