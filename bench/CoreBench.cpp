// Speed of the per-byte path and of the stream operations.
// Run: build/default/bench/core_bench
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "FluxMemoire.h"
#include "FormesBanc.h"
#include "RZQBoucleOctets.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "noyau/RZQNoyau.h"

namespace rzq {
namespace {

constexpr std::size_t kFlux = 16u << 20;  // 16 MiB of plain bytes

// Plain megabytes (10^6 bytes) per second.
void CompterMegaOctets(benchmark::State& state, std::size_t octetsParTour) {
  state.counters["MB/s"] = benchmark::Counter(
      static_cast<double>(octetsParTour) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

const std::string& Clair() {
  static const std::string clair = [] {
    std::string s(kFlux, '\0');
    std::mt19937_64 g(1);
    for (char& c : s) c = static_cast<char>(g());
    return s;
  }();
  return clair;
}

void BM_Hasard(benchmark::State& state) {
  GenerateurCommun().Ensemencer(1);
  for (auto _ : state) benchmark::DoNotOptimize(Hasard(static_cast<uint16_t>(state.iterations())));
}
BENCHMARK(BM_Hasard);

void BM_Coordonnees(benchmark::State& state) {
  GenerateurCommun().Ensemencer(2);
  TRZQGrille g;
  uint8_t v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.Coordonnees(v++));
}
BENCHMARK(BM_Coordonnees);

void BM_Evoluer(benchmark::State& state) {
  GenerateurCommun().Ensemencer(3);
  TRZQGrille g;
  g.ModeSecurise = state.range(0) != 0;
  uint8_t v = 0;
  for (auto _ : state) {
    g.Evoluer(v);
    v += 37;
  }
}
BENCHMARK(BM_Evoluer)->ArgName("securise")->Arg(0)->Arg(1);

// Evoluer with the plain bytes of a real stream: the walk's length then
// changes at random from byte to byte, as it does in the stream loops, where
// the fixed stride above lets the processor predict it.
void BM_EvoluerClairAleatoire(benchmark::State& state) {
  GenerateurCommun().Ensemencer(3);
  TRZQGrille g;
  std::size_t i = 0;
  for (auto _ : state) {
    g.Evoluer(static_cast<uint8_t>(Clair()[i]));
    i = (i + 1) % Clair().size();
  }
}
BENCHMARK(BM_EvoluerClairAleatoire);

// The exact check on its own: Verifier as secure mode calls it, then each
// compiled form of the check that the processor runs.
void BM_Verifier(benchmark::State& state) {
  GenerateurCommun().Ensemencer(8);
  TRZQGrille g;
  for (auto _ : state) {
    g.Verifier();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Verifier);

void BM_ControleGrille(benchmark::State& state) {
  const TFormeNoyau& forme = FormesNoyau()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(forme.Nom);
  uint8_t cellules[256], index[256];
  for (int i = 0; i < 256; ++i) cellules[i] = index[i] = static_cast<uint8_t>(255 - i);
  for (auto _ : state) {
    benchmark::DoNotOptimize(forme.Controle(cellules, index));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ControleGrille)->ArgName("forme")->ArgsProduct({banc::FormesDisponibles()});

void BM_ChiffrerOctet(benchmark::State& state) {
  GenerateurCommun().Ensemencer(4);
  TRZQChiffre e;
  e.ModeSecurise = state.range(0) != 0;
  TBlocChiffre bloc;
  uint8_t v = 0;
  for (auto _ : state) {
    e.ChiffrerOctet(v++, bloc);
    benchmark::DoNotOptimize(bloc.data());
  }
  CompterMegaOctets(state, 1);
}
BENCHMARK(BM_ChiffrerOctet)->ArgName("securise")->Arg(0)->Arg(1);

void BM_DechiffrerBloc(benchmark::State& state) {
  GenerateurCommun().Ensemencer(5);
  TRZQChiffre e;
  TRZQDechiffre d;
  e.ModeSecurise = d.ModeSecurise = state.range(0) != 0;
  d.Copier(e);
  // Blocks made ahead, so that only decoding is timed.
  std::vector<std::array<uint8_t, 4>> blocs(1 << 16);
  TBlocChiffre bloc;
  for (std::size_t i = 0; i < blocs.size(); ++i) {
    e.ChiffrerOctet(static_cast<uint8_t>(Clair()[i]), bloc);
    blocs[i] = {};
    std::copy(bloc.begin(), bloc.end(), blocs[i].begin());
  }
  std::size_t i = 0;
  uint8_t longueur;
  for (auto _ : state) {
    if (i == blocs.size()) {
      state.PauseTiming();
      d.Copier(e);  // start over from a state in phase with the next blocks
      for (std::size_t k = 0; k < blocs.size(); ++k) {
        e.ChiffrerOctet(static_cast<uint8_t>(Clair()[k]), bloc);
        blocs[k] = {};
        std::copy(bloc.begin(), bloc.end(), blocs[k].begin());
      }
      i = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(d.DechiffrerBloc(blocs[i++], longueur));
  }
  CompterMegaOctets(state, 1);
}
BENCHMARK(BM_DechiffrerBloc)->ArgName("securise")->Arg(0)->Arg(1);

void BM_ChiffrerFlux(benchmark::State& state) {
  GenerateurCommun().Ensemencer(6);
  TRZQChiffre e;
  e.ModeSecurise = state.range(0) != 0;
  for (auto _ : state) {
    TFluxMemoire source, chiffre;
    source.write(Clair().data(), static_cast<std::streamsize>(Clair().size()));
    source.seekg(0);
    e.ChiffrerFlux(source, chiffre);
    benchmark::DoNotOptimize(chiffre.Taille());
  }
  CompterMegaOctets(state, kFlux);
}
BENCHMARK(BM_ChiffrerFlux)->ArgName("securise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Encode then decode 16 MiB; with the decode-only figure, shows the full round trip.
// 16 MiB encoded then decoded in memory, each time by a fresh encoder and a
// decoder in phase; dechiffrementSeul times the decoding only.
void AllerRetour(benchmark::State& state, bool securise, bool dechiffrementSeul) {
  GenerateurCommun().Ensemencer(7);
  for (auto _ : state) {
    state.PauseTiming();
    TRZQChiffre e;
    TRZQDechiffre d;
    e.ModeSecurise = d.ModeSecurise = securise;
    d.Copier(e);
    TFluxMemoire source, chiffre, decode;
    source.write(Clair().data(), static_cast<std::streamsize>(Clair().size()));
    source.seekg(0);
    if (!dechiffrementSeul) state.ResumeTiming();
    e.ChiffrerFlux(source, chiffre);
    if (dechiffrementSeul) state.ResumeTiming();
    chiffre.seekg(0);
    d.DechiffrerFlux(chiffre, decode);
    state.PauseTiming();
    if (decode.Taille() != kFlux) state.SkipWithError("round trip lost bytes");
    state.ResumeTiming();
  }
  CompterMegaOctets(state, kFlux);
}

void BM_AllerRetourFlux(benchmark::State& state, bool dechiffrementSeul) {
  AllerRetour(state, state.range(0) != 0, dechiffrementSeul);
}
BENCHMARK_CAPTURE(BM_AllerRetourFlux, DechiffrerFlux, true)
    ->ArgName("securise")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AllerRetourFlux, ChiffrerPuisDechiffrer, false)
    ->ArgName("securise")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Runs mesure in the kernel's form number state.range(0) (0 portable, then the
// others in the order of FormesNoyau where the processor runs them:
// banc::FormesDisponibles), then in the form it had.
template <typename TMesure>
void DansLaForme(benchmark::State& state, TMesure mesure) {
  const TFormeNoyau& forme = FormesNoyau()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(forme.Nom);
  const TFormeNoyau& avant = FormeNoyauEnUsage();
  ChoisirFormeNoyau(forme);
  mesure();
  ChoisirFormeNoyau(avant);
}

// The same round trip, secure mode off, in each form of the stream kernel.
void BM_AllerRetourFormes(benchmark::State& state) {
  DansLaForme(state, [&] { AllerRetour(state, false, false); });
}
BENCHMARK(BM_AllerRetourFormes)
    ->ArgName("forme")
    ->ArgsProduct({banc::FormesDisponibles()})
    ->Unit(benchmark::kMillisecond);

// The self-test's byte loop (Test2's drawn bytes), one iteration per item,
// in each form and secure mode, the decoder's pass on the calling thread
// (fils:1) or on a second one (fils:2). Real time: two threads work.
void BM_BoucleOctets(benchmark::State& state) {
  DansLaForme(state, [&] {
    GenerateurCommun().Ensemencer(9);
    TRZQChiffre chiffre;
    TRZQDechiffre dechiffre;
    dechiffre.Copier(chiffre);
    chiffre.ModeSecurise = dechiffre.ModeSecurise = state.range(1) != 0;
    const TReglageBoucle reglage{.DeuxFils = state.range(2) == 2};
    constexpr uint32_t kTour = 1 << 20;
    for (auto _ : state) {
      TOctetEnSuspens suspens;
      if (TBoucleOctets::Executer(chiffre, dechiffre, {TSorteSource::Tiree, 0}, kTour, suspens, {},
                                  reglage) != kTour) {
        state.SkipWithError("an iteration failed");
        break;
      }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTour);
  });
}
BENCHMARK(BM_BoucleOctets)
    ->ArgNames({"forme", "securise", "fils"})
    ->ArgsProduct({banc::FormesDisponibles(), {0, 1}, {1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same loop byte by byte through ChiffrerOctet and DechiffrerBloc, as the
// self-test ran it before the byte-test kernel.
void BM_BoucleOctetsParOctet(benchmark::State& state) {
  GenerateurCommun().Ensemencer(9);
  TRZQChiffre chiffre;
  TRZQDechiffre dechiffre;
  dechiffre.Copier(chiffre);
  chiffre.ModeSecurise = dechiffre.ModeSecurise = state.range(0) != 0;
  TBlocChiffre bloc;
  bloc.reserve(4);
  constexpr uint32_t kLot = 1024;
  for (auto _ : state) {
    for (uint32_t k = 0; k < kLot; ++k) {
      const uint8_t p = Hasard(256);
      chiffre.ChiffrerOctet(p, bloc);
      const auto emis = static_cast<uint8_t>(bloc.size());
      bloc.resize(4);
      for (uint8_t i = emis; i < 4; ++i) bloc[i] = Hasard(256);
      uint8_t utilises = 0;
      if (dechiffre.DechiffrerBloc(bloc, utilises) != p || utilises != emis) {
        state.SkipWithError("an iteration failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLot);
}
BENCHMARK(BM_BoucleOctetsParOctet)->ArgName("securise")->Arg(0)->Arg(1);

}  // namespace
}  // namespace rzq

int main(int argc, char** argv) {
  return rzq::banc::Principal(argc, argv);
}
