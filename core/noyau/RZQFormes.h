// The kernel's forms (RZQNoyau.h), for the table of forms only.
#pragma once

#include "RZQNoyau.h"

namespace rzq::formes {

// Its signature has to stay that of TChiffrerLot, since the table of forms stores its address.
bool ChiffrerLotPortable(const TEtatNoyau& etat, const uint8_t* numeros, uint64_t* comptes,
                         const uint8_t* clair, std::size_t n, uint8_t* chiffre,
                         TAvancementLot& avancement);
bool DechiffrerLotPortable(const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles,
                           uint8_t* clair, std::size_t place, TAvancementLot& avancement);

#if defined(__x86_64__)
// Declared under the same x86-64 condition as its table entry, so the two conditions must change
// together. The table marks the entry available only when Processeur().Avx512Vbmi is set, and that
// must be checked before a call.
bool ChiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* numeros, uint64_t* comptes,
                       const uint8_t* clair, std::size_t n, uint8_t* chiffre,
                       TAvancementLot& avancement);
bool DechiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles,
                         uint8_t* clair, std::size_t place, TAvancementLot& avancement);
#endif

}  // namespace rzq::formes
