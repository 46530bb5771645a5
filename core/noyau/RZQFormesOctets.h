// The byte-test kernel's forms (RZQNoyauOctets.h), for its table only.
#pragma once

#include "RZQNoyauOctets.h"

namespace rzq::formes {

// Takes iterations writable where the decoding half takes them const: this pass fills the records
// that the other reads, so it runs first.
void ChiffrerOctetsLotPortable(const TEtatNoyau& chiffre, const uint8_t* numeros, uint64_t* comptes,
                               TSourceOctets source, uint32_t n, TOctetEnSuspens* iterations,
                               TAvancementOctets& avancement);
// With no bool result, unlike the stream forms, it reports how far it went through avancement.
void DechiffrerOctetsLotPortable(const TEtatNoyau& dechiffre, const TOctetEnSuspens* iterations,
                                 uint32_t n, TAvancementOctets& avancement);
#if defined(__x86_64__)
// Same parameters as the portable form, so a caller can switch between them.
void ChiffrerOctetsLotAvx512(const TEtatNoyau& chiffre, const uint8_t* numeros, uint64_t* comptes,
                             TSourceOctets source, uint32_t n, TOctetEnSuspens* iterations,
                             TAvancementOctets& avancement);
void DechiffrerOctetsLotAvx512(const TEtatNoyau& dechiffre, const TOctetEnSuspens* iterations,
                               uint32_t n, TAvancementOctets& avancement);
#endif

}  // namespace rzq::formes
