// The rows of the kernel's AVX-512 forms built on the emulation of their
// intrinsics (RZQAvx512Emule.h; the library rzqformesemulees, core/CMakeLists.txt,
// built for the tests and the fuzzers only): always available, and run by
// the kernel's suites and the differential fuzzer beside the compiled forms.
#pragma once

#include <span>

#include "noyau/RZQNoyau.h"

namespace rzq::formes::emulee {

// Every emulated row, in the order of RZQListeFormes.h; each is named
// "<nom>_emulee".
std::span<const TFormeNoyau* const> FormesEmulees();

}  // namespace rzq::formes::emulee
