// Helpers shared by the core's tests: putting the process-wide generator into
// a known state, and small fixtures of grids.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "AccesTestCore.h"
#include "RZQGrille.h"

#include "RZQTools.h"
#include "noyau/RZQFormesEmulees.h"
#include "noyau/RZQNoyau.h"

namespace rzq {

// A form in a test's report: by its name (found by argument-dependent lookup).
inline void PrintTo(const TFormeNoyau* forme, std::ostream* os) {
  *os << forme->Nom;
}

}  // namespace rzq

namespace rzq::test {

// The next draws of Hasard consume exactly these outputs (at most 256), then
// go on as the generator seeded with nothing would.
inline void Scripter(const std::vector<uint32_t>& sorties) {
  TIARand& g = GenerateurCommun();
  g.Clear();
  g.Init();
  TAccesGenerateur::ChargerSorties(g, sorties);
}
inline void Scripter(std::initializer_list<uint32_t> sorties) {
  Scripter(std::vector<uint32_t>(sorties));
}

inline std::array<uint8_t, 256> Identite() {
  std::array<uint8_t, 256> cellules;
  for (int i = 0; i < 256; ++i) cellules[i] = static_cast<uint8_t>(i);
  return cellules;
}

inline std::array<uint8_t, 256> Cellules(const TRZQGrille& g) {
  std::array<uint8_t, 256> cellules;
  for (int i = 0; i < 256; ++i) cellules[i] = TAccesGrille::Valeur(g, static_cast<uint8_t>(i));
  return cellules;
}

// The output of the process-wide generator that comes after the first n from
// the given seed: compare it with Next() after an action to count its draws.
inline uint32_t SortieApres(uint64_t n, uint32_t graine) {
  TIARand g;
  g.Ensemencer(graine);
  for (uint64_t i = 0; i < n; ++i) g.Next();
  return g.Next();
}

// The message of the error of type E that the action raises, or "" when it
// raises none.
template <typename E, typename TAction>
std::string Erreur(TAction&& action) {
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

// The stream loops run in the given form for the life of the object, then in
// the form they had.
class FormeImposee {
 public:
  explicit FormeImposee(const TFormeNoyau& forme) : Avant(FormeNoyauEnUsage()) {
    ChoisirFormeNoyau(forme);
  }
  ~FormeImposee() { ChoisirFormeNoyau(Avant); }
  FormeImposee(const FormeImposee&) = delete;
  FormeImposee& operator=(const FormeImposee&) = delete;

 private:
  const TFormeNoyau& Avant;
};

// A suite run once per compiled form of the stream kernel, in that form; a
// form this processor cannot run is skipped, and the skip is reported.
class ParForme : public ::testing::TestWithParam<const TFormeNoyau*> {
 protected:
  void SetUp() override {
    if (!GetParam()->Disponible()) {
      GTEST_SKIP() << "this processor cannot run the " << GetParam()->Nom << " form";
    }
    Imposee.emplace(*GetParam());
  }
  void TearDown() override { Imposee.reset(); }

 private:
  std::optional<FormeImposee> Imposee;
};

// Every compiled form.
inline std::vector<const TFormeNoyau*> FormesCompilees() {
  std::vector<const TFormeNoyau*> formes;
  for (const TFormeNoyau& f : FormesNoyau()) formes.push_back(&f);
  return formes;
}

// The same, then the AVX-512 forms built on the emulation, which run here
// whatever the processor (RZQFormesEmulees.h): for the kernel's own suites.
inline std::vector<const TFormeNoyau*> FormesEprouvees() {
  std::vector<const TFormeNoyau*> formes = FormesCompilees();
  for (const TFormeNoyau* f : formes::emulee::FormesEmulees()) formes.push_back(f);
  return formes;
}

inline std::string NomForme(const ::testing::TestParamInfo<const TFormeNoyau*>& info) {
  return info.param->Nom;
}

// The kernel's suites: every form, the emulated ones included.
#define RZQ_PAR_FORME(Suite)                                                                   \
  INSTANTIATE_TEST_SUITE_P(Formes, Suite, ::testing::ValuesIn(::rzq::test::FormesEprouvees()), \
                           ::rzq::test::NomForme)
// The programs' suites, which the emulation would slow down to no purpose:
// the forms compiled for this processor.
#define RZQ_PAR_FORME_COMPILEE(Suite)                                                          \
  INSTANTIATE_TEST_SUITE_P(Formes, Suite, ::testing::ValuesIn(::rzq::test::FormesCompilees()), \
                           ::rzq::test::NomForme)

}  // namespace rzq::test
