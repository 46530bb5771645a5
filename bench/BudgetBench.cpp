// The budget of one byte: the time each stage of a byte's work takes on its
// own, the whole byte as the stream kernel's loops chain it, and the chain of
// work that byte n + 1 must wait for, on each side (encoder, decoder) and in
// each form of the kernel.
//
// One iteration is one byte: the time per iteration is the time per byte.
// Every stage runs on the inputs that a real run gave it: one encoder's run
// over 64 KiB of random plain bytes (the stream operations' batch), recorded
// once byte by byte (the draws, the cells, the blocks, the windows), and held
// to the kernel's own stream before any benchmark runs. A stage that evolves
// the grid starts each pass from the run's first grid and must end it on the
// run's last one.
//
// Run: build/default/bench/budget_bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include "FormesBanc.h"
#include "RZQChiffre.h"
#include "RZQMethodes.h"
#include "RZQReconnaissance.h"
#include "noyau/RZQNoyau.h"
#include "noyau/RZQPasScalaire.h"
#include "noyau/RZQVecteur512.h"

namespace rzq {
namespace {

constexpr uint32_t kGraine = 11;
// Plain bytes in a pass: one batch of the stream operations.
constexpr std::size_t kOctets = std::size_t{1} << 16;
// Plain bytes encoded past the pass, so that each of its windows has its 4
// cipher bytes (a block is at least 2).
constexpr std::size_t kSuite = 2;
constexpr std::size_t kEncodes = kOctets + kSuite;
// Generator outputs recorded: a byte draws 3.2 on average.
constexpr std::size_t kSorties = 4 * kEncodes + 16;
// TRZQChiffre(): slot i holds method i + 1.
constexpr uint8_t kNumeros[methodes::kNombre] = {0, 1, 2, 3, 4};

// The encoder's state as the kernel sees it.
struct TChiffreBanc : TRZQChiffre {
  using TRZQChiffre::EtatNoyau;
};

// Seeds the generator before the bench's encoder draws its grid.
struct TGraine {
  explicit TGraine(uint32_t graine) { GenerateurCommun().Ensemencer(graine); }
};

// The bench's encoder, its working grid, and its recorded run. Key material
// as a whole (a grid, the generator's outputs): one secret region.
struct TBanc : TObjetSecret {
  TBanc();

  // The working grid back to the run's first one, and the generator to
  // where the run started drawing.
  void Recommencer() {
    std::memcpy(Grille, GrilleDepart, 256);
    std::memcpy(Index, IndexDepart, 256);
    Generateur.Restaurer(GenerateurCommun());
  }
  // The working grid is the one the run left after kOctets bytes.
  bool Arrivee() const {
    return std::memcmp(Grille, GrilleFin, 256) == 0 && std::memcmp(Index, IndexFin, 256) == 0;
  }

  TGraine Graine{kGraine};
  TChiffreBanc Chiffre;  // owns the exchange and walk tables
  TEtatNoyau Etat{};     // those tables as every form reads them, on the working grid
  alignas(64) uint8_t Grille[256], Index[256];
  alignas(64) uint8_t GrilleDepart[256], IndexDepart[256], GrilleFin[256], IndexFin[256];
  TIARand::TSauvegarde Generateur;

  // The run, byte i:
  uint8_t Clair[kEncodes];     // its plain byte
  uint8_t Numero[kEncodes];    // its method's number minus one
  uint8_t Position[kEncodes];  // its plain byte's cell, before its evolution
  uint32_t Debut[kEncodes];    // its method's first output in Sorties
  uint8_t Tirees[kEncodes];    // how many outputs its method drew
  uint32_t Blocs[kEncodes];    // its block's cells (TBlocCellules::Cellules)
  uint8_t Longueur[kEncodes];  // its block's length
  uint32_t Lus[kEncodes];      // where its block starts in Flux
  uint32_t Fenetres[kOctets];  // the cells of its decoder's window, one a byte
  uint32_t Sorties[kSorties];  // the generator's outputs, in order
  uint8_t Flux[4 * kEncodes];  // the cipher stream
  std::size_t Emis = 0;        // cipher bytes of the first kOctets blocks
  std::size_t TailleFlux = 0;  // cipher bytes of all kEncodes blocks
  bool Fidele = true;          // the run is the kernel's and decodes back
  // The chained runs' output.
  uint8_t Sortie[4 * kOctets];
  uint8_t Decode[kOctets];
};

// Draws from the recorded outputs, as Hasard does from the generator's.
struct TTirageEnregistre {
  const uint32_t* Suivante;
  uint8_t operator()(uint16_t n) { return Borner(*Suivante++, n); }
};

TBanc::TBanc() {
  Etat = Chiffre.EtatNoyau(TLectureParcours::Couples);
  Etat.Parcours = Chiffre.EtatNoyau(TLectureParcours::Composes).Parcours;
  Etat.Securise = false;
  std::memcpy(GrilleDepart, Etat.Grille, 256);
  std::memcpy(IndexDepart, Etat.Index, 256);
  Etat.Grille = Grille;
  Etat.Index = Index;
  Generateur.Prendre(GenerateurCommun());
  for (uint32_t& sortie : Sorties) sortie = GenerateurCommun().Next();
  std::mt19937_64 aleas(1);
  for (uint8_t& c : Clair) c = static_cast<uint8_t>(aleas());

  // The encoder's run, from the per-byte rules: the slot's draw, the
  // method's cells from its draws, the block, the evolution.
  Recommencer();
  TTirageEnregistre tirage{Sorties};
  std::size_t ecrits = 0;
  for (std::size_t i = 0; i < kEncodes; ++i) {
    const uint8_t b = Clair[i];
    Numero[i] = kNumeros[tirage(methodes::kNombre)];
    Position[i] = Index[b];
    Debut[i] = static_cast<uint32_t>(tirage.Suivante - Sorties);
    const TBlocCellules bloc =
        methodes::Methode(tirage, Numero[i], Position[i] >> 4, Position[i] & 15);
    Tirees[i] = static_cast<uint8_t>(tirage.Suivante - Sorties - Debut[i]);
    Blocs[i] = bloc.Cellules;
    Longueur[i] = bloc.Longueur;
    Lus[i] = static_cast<uint32_t>(ecrits);
    for (int k = 0; k < bloc.Longueur; ++k) {
      Flux[ecrits++] = Grille[static_cast<uint8_t>(bloc.Cellules >> (8 * k))];
    }
    formes::scalaire::Evoluer(Etat, b, Position[i]);
    if (i + 1 == kOctets) {
      Emis = ecrits;
      std::memcpy(GrilleFin, Grille, 256);
      std::memcpy(IndexFin, Index, 256);
    }
  }
  TailleFlux = ecrits;
  // Room for the last byte's three look-ahead outputs (TTableMethodes::Lire).
  Fidele = tirage.Suivante + 3 <= Sorties + kSorties;

  // The kernel's portable form gives the same stream and grid.
  Recommencer();
  uint64_t comptes[methodes::kNombre] = {};
  TAvancementLot avancement;
  Fidele = Fidele &&
           FormesNoyau()[0].ChiffrerLot(Etat, GenerateurCommun(), kNumeros, comptes, Clair, kOctets,
                                        Sortie, avancement) &&
           avancement.Chiffres == Emis && std::memcmp(Sortie, Flux, Emis) == 0 && Arrivee();

  // The decoder's run on that stream: each window's cells, and the cell,
  // length and plain byte that their recognition gives.
  Recommencer();
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint8_t* const fenetre = Flux + Lus[i];
    unsigned a[4];
    for (int k = 0; k < 4; ++k) a[k] = Index[fenetre[k]];
    Fenetres[i] = a[0] | a[1] << 8 | a[2] << 16 | a[3] << 24;
    unsigned cellule;
    const uint8_t longueur = reconnaissance::Reconnaitre(a[0], a[1], a[2], a[3], cellule);
    Fidele =
        Fidele && longueur == Longueur[i] && cellule == Position[i] && Grille[cellule] == Clair[i];
    formes::scalaire::Evoluer(Etat, Clair[i], Position[i]);
  }
  Fidele = Fidele && Arrivee();
  Recommencer();
}

TBanc& Banc() {
  static const std::unique_ptr<TBanc> banc(new TBanc);  // in a secret region
  return *banc;
}

bool Pret(benchmark::State& state) {
  if (Banc().Fidele) return true;
  state.SkipWithError("the recorded run is not the kernel's");
  return false;
}

// A stage that leaves the grid as it is: passe(banc) over the run's bytes,
// again and again.
template <typename TPasse>
void Repeter(benchmark::State& state, TPasse passe) {
  if (!Pret(state)) return;
  TBanc& banc = Banc();
  banc.Recommencer();
  while (state.KeepRunningBatch(kOctets)) {
    passe(banc);
    benchmark::ClobberMemory();
  }
}

// A stage that evolves the grid: each pass starts from the run's first grid
// and generator state, and verifier(banc), outside the time, says what went
// wrong in it (nullptr: nothing).
template <typename TPasse, typename TVerifier>
void ParPasses(benchmark::State& state, TPasse passe, TVerifier verifier) {
  if (!Pret(state)) return;
  TBanc& banc = Banc();
  while (state.KeepRunningBatch(kOctets)) {
    state.PauseTiming();
    banc.Recommencer();
    state.ResumeTiming();
    passe(banc);
    benchmark::ClobberMemory();
    state.PauseTiming();
    const char* const echec = verifier(banc);
    state.ResumeTiming();
    if (echec != nullptr) state.SkipWithError(echec);
  }
}

// The pass must end on the run's last grid.
const char* VerifierArrivee(const TBanc& banc) {
  return banc.Arrivee() ? nullptr : "the pass did not end on the run's grid";
}

// The kernel's form that state.range(0) names (one this processor runs:
// banc::FormesDisponibles), as the label; false when the recorded run is not
// ready (Pret).
bool FormePrete(benchmark::State& state) {
  state.SetLabel(FormesNoyau()[static_cast<std::size_t>(state.range(0))].Nom);
  return Pret(state);
}

[[maybe_unused]] bool Vecteur(const benchmark::State& state) {
  // The vector form holds the grid in registers and reads the composed walks.
  return FormesNoyau()[static_cast<std::size_t>(state.range(0))].Parcours ==
         TLectureParcours::Composes;
}

// ---- The stages, portable form.

// The encoder's plain byte to its cell, through the index.
void PassePosition(TBanc& banc) {
  const uint8_t* const index = banc.Index;
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint8_t p = index[banc.Clair[i]];
    benchmark::DoNotOptimize(p);
  }
}

// The block's 4 cells to cipher bytes, written as the kernel writes them.
void PasseOctetsBloc(TBanc& banc) {
  const uint8_t* const grille = banc.Grille;
  uint8_t* const chiffre = banc.Sortie;
  std::size_t ecrits = 0;
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint32_t bloc = banc.Blocs[i];
    for (int k = 0; k < 4; ++k) chiffre[ecrits + k] = grille[static_cast<uint8_t>(bloc >> (8 * k))];
    ecrits += banc.Longueur[i];
  }
}

// The evolution with the run's plain bytes and cells: the same grids as the
// run, without waiting for any look-up.
void PasseEvolution(TBanc& banc) {
  const TEtatNoyau etat = banc.Etat;
  for (std::size_t i = 0; i < kOctets; ++i)
    formes::scalaire::Evoluer(etat, banc.Clair[i], banc.Position[i]);
}

// The encoder's chain: each cell looked up in the index that the last
// evolution left, then evolved from. The draws, the method and the block
// wait for nothing of it but the cell, and no next byte waits for them.
void PasseChaineChiffre(TBanc& banc) {
  const TEtatNoyau etat = banc.Etat;
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint8_t b = banc.Clair[i];
    formes::scalaire::Evoluer(etat, b, etat.Index[b]);
  }
}

// The decoder's window: its 4 cipher bytes to their cells, through the index.
void PasseFenetre(TBanc& banc) {
  const uint8_t* const index = banc.Index;
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint8_t* const fenetre = banc.Flux + banc.Lus[i];
    for (int k = 0; k < 4; ++k) {
      const uint8_t a = index[fenetre[k]];
      benchmark::DoNotOptimize(a);
    }
  }
}

// The recognition of the run's windows: their methods come at random, as
// the branches of its chain of tests see them.
void PasseReconnaissance(TBanc& banc) {
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint32_t f = banc.Fenetres[i];
    unsigned cellule;
    const uint8_t longueur =
        reconnaissance::Reconnaitre(f & 0xFF, f >> 8 & 0xFF, f >> 16 & 0xFF, f >> 24, cellule);
    benchmark::DoNotOptimize(longueur);
    benchmark::DoNotOptimize(static_cast<const unsigned&>(cellule));
  }
}

// The decoder's plain byte, read from its cell.
void PasseClair(TBanc& banc) {
  const uint8_t* const grille = banc.Grille;
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint8_t octet = grille[banc.Position[i]];
    benchmark::DoNotOptimize(octet);
  }
}

// The decoder's chain, its whole byte but the plain byte's store: the
// window's place comes from the last block's length and its cells from the
// last evolution's index; the recognition gives the cell, the cell the plain
// byte, and both the evolution. Returns the cipher bytes used.
std::size_t PasseChaineDechiffre(TBanc& banc) {
  const TEtatNoyau etat = banc.Etat;
  const uint8_t* const chiffre = banc.Flux;
  std::size_t lus = 0;
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint8_t* const fenetre = chiffre + lus;
    unsigned cellule;
    const uint8_t longueur =
        reconnaissance::Reconnaitre(etat.Index[fenetre[0]], etat.Index[fenetre[1]],
                                    etat.Index[fenetre[2]], etat.Index[fenetre[3]], cellule);
    if (longueur == 0) [[unlikely]]
      return 0;
    const auto p = static_cast<uint8_t>(cellule);
    formes::scalaire::Evoluer(etat, etat.Grille[p], p);
    lus += longueur;
  }
  return lus;
}

// ---- The stages, vector form.

#if defined(__x86_64__)

using formes::TGrilleRegistres;

[[RZQ_VBMI_INLINE]] inline TGrilleRegistres Charger(const TBanc& banc) {
  return {formes::Charger(banc.Grille), formes::Charger(banc.Index)};
}

// Tells the compiler that the table's registers changed, so that work on
// them is done again on every byte.
[[RZQ_VBMI_INLINE]] inline void Brouiller(formes::TTable& t) {
  for (__m512i& r : t.T) asm volatile("" : "+v"(r));
}

[[RZQ_VBMI]] void PassePositionVecteur(TBanc& banc) {
  const TGrilleRegistres g = Charger(banc);
  for (std::size_t i = 0; i < kOctets; ++i) {
    const __m512i cellule =
        formes::Lire(g.Index, _mm512_set1_epi8(static_cast<char>(banc.Clair[i])));
    const auto p = static_cast<uint8_t>(_mm512_cvtsi512_si32(cellule));
    benchmark::DoNotOptimize(p);
  }
}

[[RZQ_VBMI]] void PasseOctetsBlocVecteur(TBanc& banc) {
  const TGrilleRegistres g = Charger(banc);
  uint8_t* const chiffre = banc.Sortie;
  std::size_t ecrits = 0;
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint32_t octets = formes::Lire4(g.Cellules, banc.Blocs[i]);
    std::memcpy(chiffre + ecrits, &octets, 4);
    ecrits += banc.Longueur[i];
  }
}

[[RZQ_VBMI]] void PasseEvolutionVecteur(TBanc& banc) {
  TGrilleRegistres g = Charger(banc);
  for (std::size_t i = 0; i < kOctets; ++i) {
    formes::Evoluer(g, banc.Etat.Echange, banc.Etat.Parcours, banc.Clair[i],
                    _mm512_set1_epi8(static_cast<char>(banc.Position[i])));
  }
  formes::Stocker(g.Cellules, banc.Grille);
  formes::Stocker(g.Index, banc.Index);
}

// The encoder's chain in registers: the cell looked up in the index that the
// last evolution left, in every byte, then evolved from.
[[RZQ_VBMI]] void PasseChaineChiffreVecteur(TBanc& banc) {
  TGrilleRegistres g = Charger(banc);
  for (std::size_t i = 0; i < kOctets; ++i) {
    const uint8_t b = banc.Clair[i];
    const __m512i cellule = formes::Lire(g.Index, _mm512_set1_epi8(static_cast<char>(b)));
    formes::Evoluer(g, banc.Etat.Echange, banc.Etat.Parcours, b, cellule);
  }
  formes::Stocker(g.Cellules, banc.Grille);
  formes::Stocker(g.Index, banc.Index);
}

// The check on the registers (ControleRegistres), as the vector loops run it after every
// byte in secure mode. Returns how many checks found the grid sound.
[[RZQ_VBMI]] std::size_t PasseSainVecteur(TBanc& banc) {
  TGrilleRegistres g = Charger(banc);
  std::size_t sains = 0;
  for (std::size_t i = 0; i < kOctets; ++i) {
    Brouiller(g.Cellules);
    Brouiller(g.Index);
    sains += formes::ControleRegistres(g);
  }
  return sains;
}

#endif

// ---- The benchmarks. Those with forme:N run in row N of the kernel's forms
// (FormesNoyau(), in RZQListeFormes.h's order: on x86-64 0 portable, 1 avx2, 2 avx512bw,
// 3 avx512vbmi); only the forms this processor runs are registered.

// The draws of one byte: the method's slot, the outputs its method takes
// (passed over, as many as it drew in the run, so that the reader runs at the
// loop's rate), and the steps of the next batch (Avancer) that the loops
// compute per byte.
void BM_ChiffreTirages(benchmark::State& state) {
  if (!Pret(state)) return;
  Banc().Recommencer();  // the reader starts where the run started
  TIARand::TLecteurLots lecteur(GenerateurCommun());
  TTirageLot tirage{lecteur};
  Repeter(state, [&](TBanc& banc) {
    for (std::size_t i = 0; i < kOctets; ++i) {
      const uint8_t numero = kNumeros[tirage(methodes::kNombre)];
      benchmark::DoNotOptimize(numero);
      const int tirees = banc.Tirees[i];
      if (lecteur.Disponibles() >= tirees) [[likely]] {
        lecteur.Sauter(tirees);
      } else {
        for (int k = 0; k < tirees; ++k) benchmark::DoNotOptimize(lecteur.Next());
      }
      lecteur.Avancer(kPasParOctet);
    }
  });
  lecteur.Rendre(GenerateurCommun());
}
BENCHMARK(BM_ChiffreTirages);

// The method's cells from the outputs its draws take: the methods' table,
// or when Methode4 draws again, the method itself (MethodeSansSaut).
void BM_ChiffreCellulesMethode(benchmark::State& state) {
  Repeter(state, [](TBanc& banc) {
    for (std::size_t i = 0; i < kOctets; ++i) {
      const uint32_t* const u = banc.Sorties + banc.Debut[i];
      const uint8_t numero = banc.Numero[i], cellule = banc.Position[i];
      TBlocCellules bloc;
      if (methodes::kTableMethodes.Lire(numero, cellule, u[0], u[1], u[2], bloc) == 0) {
        TTirageEnregistre tirage{u};
        bloc = methodes::Methode(tirage, numero, cellule >> 4, cellule & 15);
      }
      benchmark::DoNotOptimize(static_cast<const TBlocCellules&>(bloc));
    }
  });
}
BENCHMARK(BM_ChiffreCellulesMethode);

void BM_ChiffrePosition(benchmark::State& state) {
  if (!FormePrete(state)) return;
#if defined(__x86_64__)
  if (Vecteur(state)) return Repeter(state, PassePositionVecteur);
#endif
  Repeter(state, PassePosition);
}
BENCHMARK(BM_ChiffrePosition)->ArgName("forme")->ArgsProduct({banc::FormesDisponibles()});

void BM_ChiffreOctetsBloc(benchmark::State& state) {
  if (!FormePrete(state)) return;
#if defined(__x86_64__)
  if (Vecteur(state)) return Repeter(state, PasseOctetsBlocVecteur);
#endif
  Repeter(state, PasseOctetsBloc);
}
BENCHMARK(BM_ChiffreOctetsBloc)->ArgName("forme")->ArgsProduct({banc::FormesDisponibles()});

// Both sides' evolution: the decoder's grid follows the encoder's.
void BM_Evolution(benchmark::State& state) {
  if (!FormePrete(state)) return;
#if defined(__x86_64__)
  if (Vecteur(state)) return ParPasses(state, PasseEvolutionVecteur, VerifierArrivee);
#endif
  ParPasses(state, PasseEvolution, VerifierArrivee);
}
BENCHMARK(BM_Evolution)->ArgName("forme")->ArgsProduct({banc::FormesDisponibles()});

// Both sides' secure check after a byte, in each compiled form of the grid
// check (each form's own, as its loops call it).
void BM_Controle(benchmark::State& state) {
  const TFormeNoyau& forme = FormesNoyau()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(forme.Nom);
  std::size_t sains = 0;
  Repeter(state, [&](TBanc& banc) {
    for (std::size_t i = 0; i < kOctets; ++i) sains += forme.Controle(banc.Grille, banc.Index);
  });
  if (sains != static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("a sound grid failed");
}
BENCHMARK(BM_Controle)->ArgName("forme")->ArgsProduct({banc::FormesDisponibles()});

// The vector loops' check, on the grid in registers; registered only where
// the processor has AVX-512 VBMI.
void BM_ControleRegistres(benchmark::State& state) {
  state.SetLabel("avx512vbmi");
#if defined(__x86_64__)
  std::size_t sains = 0;
  Repeter(state, [&](TBanc& banc) { sains += PasseSainVecteur(banc); });
  if (sains != static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("a sound grid failed");
#endif
}
[[maybe_unused]] const benchmark::internal::Benchmark* const kControleRegistres =
    [] {
      const TFormeNoyau* f = FormeNoyauNommee("avx512vbmi");
      return f != nullptr && f->Disponible();
    }()
        ? benchmark::RegisterBenchmark("BM_ControleRegistres", BM_ControleRegistres)
        : nullptr;

void BM_ChiffreChaine(benchmark::State& state) {
  if (!FormePrete(state)) return;
#if defined(__x86_64__)
  if (Vecteur(state)) return ParPasses(state, PasseChaineChiffreVecteur, VerifierArrivee);
#endif
  ParPasses(state, PasseChaineChiffre, VerifierArrivee);
}
BENCHMARK(BM_ChiffreChaine)->ArgName("forme")->ArgsProduct({banc::FormesDisponibles()});

// The whole byte: the kernel's batch over the run's plain bytes, which must
// give the run's stream and grid.
void BM_ChiffreEnchaine(benchmark::State& state) {
  if (!FormePrete(state)) return;
  const TFormeNoyau& forme = FormesNoyau()[static_cast<std::size_t>(state.range(0))];
  TEtatNoyau etat = Banc().Etat;
  etat.Securise = state.range(1) != 0;
  uint64_t comptes[methodes::kNombre] = {};
  TAvancementLot avancement;
  bool sain = true;
  ParPasses(
      state,
      [&](TBanc& banc) {
        sain = forme.ChiffrerLot(etat, GenerateurCommun(), kNumeros, comptes, banc.Clair, kOctets,
                                 banc.Sortie, avancement);
      },
      [&](const TBanc& banc) -> const char* {
        if (!sain) return "the secure check failed";
        if (avancement.Chiffres != banc.Emis || std::memcmp(banc.Sortie, banc.Flux, banc.Emis) != 0)
          return "the kernel's stream is not the run's";
        return VerifierArrivee(banc);
      });
}
BENCHMARK(BM_ChiffreEnchaine)
    ->ArgNames({"forme", "securise"})
    ->ArgsProduct({banc::FormesDisponibles(), {0, 1}});

void BM_DechiffreFenetre(benchmark::State& state) {
  Repeter(state, PasseFenetre);
}
BENCHMARK(BM_DechiffreFenetre);

void BM_DechiffreReconnaissance(benchmark::State& state) {
  Repeter(state, PasseReconnaissance);
}
BENCHMARK(BM_DechiffreReconnaissance);

void BM_DechiffreClair(benchmark::State& state) {
  Repeter(state, PasseClair);
}
BENCHMARK(BM_DechiffreClair);

void BM_DechiffreChaine(benchmark::State& state) {
  std::size_t lus = 0;
  ParPasses(
      state, [&](TBanc& banc) { lus = PasseChaineDechiffre(banc); },
      [&](const TBanc& banc) -> const char* {
        return lus == banc.Emis ? VerifierArrivee(banc) : "the chain lost the stream";
      });
}
BENCHMARK(BM_DechiffreChaine);

// The whole byte: the kernel's batch over the run's stream, which must
// decode back to the run's plain bytes.
void BM_DechiffreEnchaine(benchmark::State& state) {
  if (!FormePrete(state)) return;
  const TFormeNoyau& forme = FormesNoyau()[static_cast<std::size_t>(state.range(0))];
  TEtatNoyau etat = Banc().Etat;
  etat.Securise = state.range(1) != 0;
  TAvancementLot avancement;
  bool sain = true;
  ParPasses(
      state,
      [&](TBanc& banc) {
        sain =
            forme.DechiffrerLot(etat, banc.Flux, banc.TailleFlux, banc.Decode, kOctets, avancement);
      },
      [&](const TBanc& banc) -> const char* {
        if (!sain) return "the secure check failed";
        if (avancement.Clairs != kOctets || avancement.Chiffres != banc.Emis ||
            std::memcmp(banc.Decode, banc.Clair, kOctets) != 0)
          return "the stream did not decode back";
        return VerifierArrivee(banc);
      });
}
BENCHMARK(BM_DechiffreEnchaine)
    ->ArgNames({"forme", "securise"})
    ->ArgsProduct({banc::FormesDisponibles(), {0, 1}});

}  // namespace
}  // namespace rzq

int main(int argc, char** argv) {
  return rzq::banc::Principal(argc, argv);
}
