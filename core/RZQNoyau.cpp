/*
 * Selects the form in which the stream loops run. A table built once records what the processor
 * supports; the choice made from it lives in one process-wide atomic, which FormeFlux reads and
 * the test hook overwrites.
 */
#include "RZQNoyau.h"

#include <atomic>

#include "RZQTools.h"

namespace rzq {

namespace {

// Built at first use: the processor's features are read then, whatever the
// order in which the program's static objects are built.
std::span<const TFormeFlux> Formes() {
#if defined(__x86_64__)
  static const TFormeFlux formes[] = {
      {EFormeFlux::Portable, "portable", true},
      {EFormeFlux::Avx512Vbmi, "avx512vbmi",
       (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi"))},
  };
#else
  static const TFormeFlux formes[] = {{EFormeFlux::Portable, "portable", true}};
#endif
  return formes;
}

std::atomic<EFormeFlux>& Choisie() {
  static std::atomic<EFormeFlux> choisie = [] {
    EFormeFlux forme = EFormeFlux::Portable;
    for (const TFormeFlux& f : Formes()) {
      // The last available entry wins, so the table must run from slowest to fastest: where the
      // processor has the AVX-512 features, the second entry replaces Portable.
      if (f.Disponible) forme = f.Forme;
    }
    return forme;
  }();
  return choisie;
}

}  // namespace

std::span<const TFormeFlux> FormesFlux() {
  return Formes();
}

EFormeFlux FormeFlux() {
  return Choisie().load(std::memory_order_relaxed);
}

// An unavailable form throws before any store, so the earlier choice stands.
void TEST_ChoisirFormeFlux(EFormeFlux forme) {
  for (const TFormeFlux& f : Formes()) {
    if (f.Forme == forme && f.Disponible) {
      Choisie().store(forme, std::memory_order_relaxed);
      return;
    }
  }
  throw Exception("Forme des boucles de flux indisponible sur ce processeur");
}

}  // namespace rzq
