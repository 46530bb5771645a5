// The rows of the kernel's AVX-512 forms built on the emulation
// (CMakeLists.txt here): always available, and run by the kernel's suites
// beside the compiled forms (test::FormesCompilees).
#pragma once

#include "noyau/RZQNoyau.h"

namespace rzq::formes::emulee {

extern const TFormeFlux kFormeAvx512Bw;
extern const TFormeFlux kFormeAvx512Vbmi;

}  // namespace rzq::formes::emulee
