// The kernel's forms as the benchmarks take them: only those this processor
// runs are registered, each as its index in FormesNoyau (the argument
// "forme"), and those it lacks are named once, on standard error, before the
// benchmarks run. For the benchmark programs' registrations and mains.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "noyau/RZQNoyau.h"

namespace rzq::banc {

// The indexes in FormesNoyau of the forms this processor runs, portable first.
inline std::vector<int64_t> FormesDisponibles() {
  std::vector<int64_t> index;
  for (std::size_t i = 0; i < FormesNoyau().size(); ++i)
    if (FormesNoyau()[i].Disponible()) index.push_back(static_cast<int64_t>(i));
  return index;
}

// The main of a benchmark program: Google Benchmark's, the forms left out
// named first.
inline int Principal(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::string absentes;
  for (const TFormeNoyau& f : FormesNoyau())
    if (!f.Disponible()) absentes += (absentes.empty() ? "" : ", ") + std::string(f.Nom);
  if (!absentes.empty())
    std::fprintf(stderr, "Formes que ce processeur n'exécute pas, non mesurées : %s\n",
                 absentes.c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace rzq::banc
