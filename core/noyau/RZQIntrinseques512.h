// The AVX-512 intrinsics of the kernel's AVX-512 forms (RZQFormeAvx512Bw.cpp,
// RZQFormeAvx512Vbmi.cpp). The tests also build those forms against a plain
// C++ stand-in of the same intrinsics (RZQ_AVX512_EMULE, RZQAvx512Emule.h),
// so that their logic runs on a processor without AVX-512: the functions then
// have no target, and the forms live in rzq::formes::emulee under names of
// their own, always available.
#pragma once

#if defined(RZQ_AVX512_EMULE)
#include "RZQAvx512Emule.h"
#define RZQ_CIBLE(cible)
#define RZQ_ESPACE_512 rzq::formes::emulee
#define RZQ_NOM_512(nom) nom "_emulee"
#define RZQ_REQUISE_512(caracteristique) nullptr
#else
#include <immintrin.h>
#define RZQ_CIBLE(cible) gnu::target(cible)
#define RZQ_ESPACE_512 rzq::formes
#define RZQ_NOM_512(nom) nom
#define RZQ_REQUISE_512(caracteristique) caracteristique
#endif
