// The run's logic without a window: the failure paths, with faults injected
// into the encoder or the decoder of a series, and the options read live.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AccesTestCore.h"
#include "AutotestConsole.h"
#include "FluxTemporaire.h"
#include "Journal.h"
#include "Lanceur.h"
#include "RZQSelfTestRun.h"
#include "RZQTools.h"

namespace rzq {
namespace {

using test::Cloture;
using test::kEgaux;
using test::kTirets;
using test::Masquer;
using test::TAccesGrille;
using test::TLignes;

// Puts the decoder out of phase on an exchange entry that the letter a never
// uses: Test1 decodes every byte right, then finds the grids out of phase.
void DephaserDecodeur(TRZQDechiffre& dechiffre) {
  const uint8_t index = 0;
  TAccesGrille::EcrireEchange(
      dechiffre, index,
      static_cast<uint8_t>(TAccesGrille::TableEchange(dechiffre).Valeur(index) ^ 1));
}

// Makes the encoder's grid hold one value twice: secure mode raises at the
// encoder's next byte.
void EndommagerGrille(TRZQChiffre& chiffre) {
  TAccesGrille::EcrireCase(chiffre, chiffre.Position(0), 1);
}

class SeriesTest : public ::testing::Test {
 protected:
  void SetUp() override { GenerateurCommun().Ensemencer(20240601); }

  TSeriesAutotest Autotest() {
    return TSeriesAutotest(
        {[this] { return Total; }, [this] { return Methode; }, [this] { return Securise; },
         [this] { return Iterations; }},
        [this](const std::string& ligne) { Lignes.push_back(ligne); }, [this] { ++Pompes; });
  }

  // The lines from the one that starts series i on, times masked.
  TLignes DepuisSerie(int i) const {
    const std::string debut = "Lancement du test " + std::to_string(i) + " sur ";
    for (std::size_t k = 0; k < Lignes.size(); ++k) {
      if (Lignes[k].rfind(debut, 0) == 0) return Masquer(TLignes(Lignes.begin() + k, Lignes.end()));
    }
    return {};
  }

  int32_t Total = 1;
  int Methode = 0;
  bool Securise = true;
  uint32_t Iterations = 200;
  int Pompes = 0;
  TLignes Lignes;
};

TEST_F(SeriesTest, FailedStartCheckEndsTheSeriesThroughItsCleanUp) {
  auto autotest = Autotest();
  autotest.TEST_Injection = [](TEtapeSerie etape, TRZQChiffre&, TRZQDechiffre& dechiffre) {
    if (etape == TEtapeSerie::MiseEnPhase) DephaserDecodeur(dechiffre);
  };
  const TBilanAutotest bilan = autotest.Lancer();
  EXPECT_EQ(bilan.Reussies, 0);
  EXPECT_EQ(bilan.Lancees, 1);
  EXPECT_FALSE(bilan.ToutReussi());
  EXPECT_EQ(Masquer(Lignes),
            (TLignes{"Lancement du test 1 sur 1", kEgaux, "Création des objets et initialisation",
                     "Contrôle des grilles de départ",
                     "Test des grilles: ECHEC, les grilles de départ ne sont pas en phase", kTirets,
                     "Terminé en #ms - Libération des objets", kEgaux, Cloture(0, 1)}));
}

TEST_F(SeriesTest, FailedTestRunsNoFurtherTest) {
  auto autotest = Autotest();
  autotest.TEST_Injection = [](TEtapeSerie etape, TRZQChiffre&, TRZQDechiffre& dechiffre) {
    if (etape == TEtapeSerie::AvantTest1) DephaserDecodeur(dechiffre);
  };
  EXPECT_FALSE(autotest.Lancer().ToutReussi());
  EXPECT_EQ(Masquer(Lignes),
            (TLignes{"Lancement du test 1 sur 1", kEgaux, "Création des objets et initialisation",
                     "Contrôle des grilles de départ", kTirets,
                     "Test 1: Chiffrage/Dechiffrage de 200 \"a\"",
                     "Test 1: ECHEC, les grilles ne sont plus en phase", kTirets,
                     "Terminé en #ms - Libération des objets", kEgaux, Cloture(0, 1)}));
}

TEST_F(SeriesTest, SecondOfThreeSeriesFailingLeavesTwoOfThree) {
  Total = 3;
  auto autotest = Autotest();
  int serie = 0;
  autotest.TEST_Injection = [&](TEtapeSerie etape, TRZQChiffre&, TRZQDechiffre& dechiffre) {
    if (etape == TEtapeSerie::MiseEnPhase && ++serie == 2) DephaserDecodeur(dechiffre);
  };
  const TBilanAutotest bilan = autotest.Lancer();
  EXPECT_EQ(bilan.Reussies, 2);
  EXPECT_EQ(bilan.Lancees, 3);
  EXPECT_EQ(Pompes, 3);
  // The third series still runs, whole.
  TLignes attendu = test::SerieReussie(3, 3, Iterations);
  attendu.push_back(Cloture(2, 3));
  EXPECT_EQ(DepuisSerie(3), attendu);
}

// An error passes through the clean-up of the test, of the series and of the
// run, each writing its lines; the series after it do not run.
struct TCasErreur {
  const char* Nom;
  TEtapeSerie Etape;
  const char* EnTete;  // the header of the test that the error leaves
};
void PrintTo(const TCasErreur& c, std::ostream* os) {
  *os << c.Nom;
}

class SeriesErreurTest : public SeriesTest, public ::testing::WithParamInterface<TCasErreur> {};

TEST_P(SeriesErreurTest, ErrorLeavesTheRunThroughEveryCleanUp) {
  Total = 3;
  auto autotest = Autotest();
  int serie = 0;
  autotest.TEST_Injection = [&](TEtapeSerie etape, TRZQChiffre& chiffre, TRZQDechiffre&) {
    if (etape == TEtapeSerie::MiseEnPhase) ++serie;
    if (etape == GetParam().Etape && serie == 2) EndommagerGrille(chiffre);
  };
  EXPECT_THROW(autotest.Lancer(), Exception);
  const TLignes fin = DepuisSerie(2);
  ASSERT_GE(fin.size(), 5u);
  EXPECT_EQ(fin.front(), "Lancement du test 2 sur 3");
  EXPECT_EQ(TLignes(fin.end() - 4, fin.end()),
            (TLignes{GetParam().EnTete, kTirets, "Terminé en #ms - Libération des objets",
                     Cloture(1, 3)}));
  EXPECT_EQ(Pompes, 2);
}

INSTANTIATE_TEST_SUITE_P(Tests, SeriesErreurTest,
                         ::testing::Values(TCasErreur{"DansTest1", TEtapeSerie::AvantTest1,
                                                      "Test 1: Chiffrage/Dechiffrage de 200 \"a\""},
                                           TCasErreur{"DansTest4", TEtapeSerie::AvantTest4,
                                                      "Test 3: Chiffrage/Dechiffrage de Streams"}),
                         [](const ::testing::TestParamInfo<TCasErreur>& info) {
                           return std::string(info.param.Nom);
                         });

// The pump is where the user changes the options: the count stays the one read
// at the start, the totals shown follow the track bar, the secure mode applies
// from the series that starts after the change.
TEST_F(SeriesTest, OptionsChangedDuringThePumpApplyFromThenOn) {
  Total = 3;
  auto autotest = TSeriesAutotest(
      {[this] { return Total; }, [this] { return Methode; }, [this] { return Securise; },
       [this] { return Iterations; }},
      [this](const std::string& ligne) { Lignes.push_back(ligne); },
      [this] {
        if (++Pompes == 2) {
          Total = 5;
          Securise = false;
        }
      });
  std::vector<std::pair<bool, bool>> modes;
  autotest.TEST_Injection = [&](TEtapeSerie etape, TRZQChiffre& chiffre, TRZQDechiffre& dechiffre) {
    if (etape == TEtapeSerie::MiseEnPhase)
      modes.emplace_back(chiffre.ModeSecurise, dechiffre.ModeSecurise);
  };
  const TBilanAutotest bilan = autotest.Lancer();
  EXPECT_EQ(bilan.Lancees, 3);
  EXPECT_EQ(bilan.Reussies, 3);
  TLignes lancements;
  for (const auto& l : Lignes) {
    if (l.rfind("Lancement", 0) == 0) lancements.push_back(l);
  }
  EXPECT_EQ(lancements, (TLignes{"Lancement du test 1 sur 3", "Lancement du test 2 sur 3",
                                 "Lancement du test 3 sur 5"}));
  EXPECT_EQ(Masquer(Lignes.back()), Cloture(3, 5));
  EXPECT_EQ(modes,
            (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}, {false, false}}));
}

// A stop asked at a point of the run: the stop line where the run stood, then
// the clean-up lines an error raised there writes; the stopped series does not
// count as passed.
struct TCasArret {
  const char* Nom;
  int32_t Series;
  int SerieArretee;   // 0: the stop is asked before the run starts
  TEtapeSerie Etape;  // where, in that series
  TLignes FinSerie;   // the stopped series' lines from its last separator on
  int32_t Reussies;
};
void PrintTo(const TCasArret& c, std::ostream* os) {
  *os << c.Nom;
}

class ArretTest : public SeriesTest, public ::testing::WithParamInterface<TCasArret> {};

using test::kArret;

TEST_P(ArretTest, StopWritesTheStopLineThenTheCleanUpLines) {
  const TCasArret& c = GetParam();
  Total = c.Series;
  Iterations = 3000;  // more than one batch of the byte tests
  TProgression progression;
  auto autotest = Autotest();
  autotest.DefinirProgression(&progression);
  int serie = 0;
  autotest.TEST_Injection = [&](TEtapeSerie etape, TRZQChiffre&, TRZQDechiffre&) {
    if (etape == TEtapeSerie::MiseEnPhase) ++serie;
    if (serie == c.SerieArretee && etape == c.Etape) progression.Arreter();
  };
  if (c.SerieArretee == 0) progression.Arreter();
  EXPECT_THROW(autotest.Lancer(), EInterruption);

  TLignes attendu = c.FinSerie;
  if (c.SerieArretee != 0)
    attendu.insert(attendu.end(), {kTirets, "Terminé en #ms - Libération des objets"});
  attendu.push_back(Cloture(c.Reussies, c.Series));
  const TLignes fin =
      Masquer(TLignes(Lignes.end() - static_cast<long>(attendu.size()), Lignes.end()));
  EXPECT_EQ(fin, attendu);
  EXPECT_EQ(std::count(Lignes.begin(), Lignes.end(), kArret), 1);
  // Series before the stopped one ran whole; none after it started.
  EXPECT_EQ(DepuisSerie(c.SerieArretee + 1), TLignes{});
}

INSTANTIATE_TEST_SUITE_P(
    Points, ArretTest,
    ::testing::Values(TCasArret{"AvantLeRun", 2, 0, TEtapeSerie::MiseEnPhase, {kArret}, 0},
                      TCasArret{"PendantTest1",
                                1,
                                1,
                                TEtapeSerie::AvantTest1,
                                {kTirets, "Test 1: Chiffrage/Dechiffrage de 3000 \"a\"", kArret},
                                0},
                      TCasArret{"PendantTest4DeLaDeuxiemeSerie",
                                3,
                                2,
                                TEtapeSerie::AvantTest4,
                                {kTirets, "Test 3: Chiffrage/Dechiffrage de Streams", kArret},
                                1}),
    [](const ::testing::TestParamInfo<TCasArret>& info) { return std::string(info.param.Nom); });

// A whole run reports all of its work: one unit (a plain byte encrypted and
// decrypted) per iteration of each of the four tests of each series.
TEST_F(SeriesTest, ProgressCountsEveryPlainByteOnce) {
  Total = 2;
  Iterations = 2500;
  TProgression progression;
  auto autotest = Autotest();
  autotest.DefinirProgression(&progression);
  std::vector<double> parts;
  autotest.TEST_Injection = [&](TEtapeSerie etape, TRZQChiffre&, TRZQDechiffre&) {
    if (etape == TEtapeSerie::AvantTest2) parts.push_back(progression.Part());
  };
  EXPECT_TRUE(autotest.Lancer().ToutReussi());
  EXPECT_EQ(progression.UnitesFaites(), 2u * 4u * 2500u);
  EXPECT_EQ(progression.UnitesTotales(), progression.UnitesFaites());
  // After Test1 of the first series: one test of eight; of the second, five.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_DOUBLE_EQ(parts[0], 1.0 / 8.0);
  EXPECT_DOUBLE_EQ(parts[1], 5.0 / 8.0);
}

// The run without a window: its exit status and where its texts go.
struct TCasConsole {
  const char* Nom;
  TSeriesAutotest::TCrochet Crochet;
  int Statut;
  const char* Cloture;
  const char* Message;  // what standard error shows
};
void PrintTo(const TCasConsole& c, std::ostream* os) {
  *os << c.Nom;
}

class ConsoleTest : public SeriesTest, public ::testing::WithParamInterface<TCasConsole> {
 protected:
  // Runs the series without a window, through the command line's runner.
  int Lancer(uint32_t iterations, TSeriesAutotest::TCrochet crochet,
             TProgression* progression = nullptr) {
    cli::TParametresAutotest parametres;
    parametres.NombreSeries = 2;
    parametres.NbIterations = iterations;
    parametres.TEST_Injection = std::move(crochet);
    return cli::Executer(
        "selftest",
        [&] { return cli::LancerAutotestConsole(parametres, Sortie.Flux, progression); },
        Erreurs.Flux);
  }
  test::TFluxTemporaire Sortie;
  test::TFluxTemporaire Erreurs;
};

TEST_P(ConsoleTest, ExitStatusAndOutputs) {
  EXPECT_EQ(Lancer(100, GetParam().Crochet), GetParam().Statut);
  const TLignes lignes = test::Decouper(Sortie.Lire());
  ASSERT_FALSE(lignes.empty());
  EXPECT_EQ(Masquer(lignes.back()), GetParam().Cloture);
  EXPECT_EQ(Erreurs.Lire(), GetParam().Message);
}

// Stopped, the run without a window writes the stop line and the clean-up
// lines, nothing on its error output, and ends with the status of a stop.
TEST_F(ConsoleTest, StopEndsWithTheCleanUpAndItsStatus) {
  TProgression progression;
  const auto arreter = [&](TEtapeSerie etape, TRZQChiffre&, TRZQDechiffre&) {
    if (etape == TEtapeSerie::AvantTest2) progression.Arreter();
  };
  EXPECT_EQ(Lancer(3000, arreter, &progression), 130);
  const TLignes lignes = Masquer(test::Decouper(Sortie.Lire()));
  ASSERT_GE(lignes.size(), 4u);
  EXPECT_EQ(TLignes(lignes.end() - 4, lignes.end()),
            (TLignes{kArret, kTirets, "Terminé en #ms - Libération des objets", Cloture(0, 2)}));
  EXPECT_EQ(Erreurs.Lire(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Statuts, ConsoleTest,
    ::testing::Values(
        TCasConsole{"TousReussis", {}, 0, "Série de test(s) terminée en #ms - 2/2 réussi(s)", ""},
        TCasConsole{"UneSerieEchoue",
                    [](TEtapeSerie etape, TRZQChiffre&, TRZQDechiffre& dechiffre) {
                      if (etape == TEtapeSerie::AvantTest1) DephaserDecodeur(dechiffre);
                    },
                    1, "Série de test(s) terminée en #ms - 0/2 réussi(s)", ""},
        TCasConsole{"Erreur",
                    [](TEtapeSerie etape, TRZQChiffre& chiffre, TRZQDechiffre&) {
                      if (etape == TEtapeSerie::AvantTest2) EndommagerGrille(chiffre);
                    },
                    2, "Série de test(s) terminée en #ms - 0/2 réussi(s)",
                    "rzq selftest : La grille n'est plus valide\r\n\r\nManquent = 00\r\n"
                    "Doublons = 01\n"}),
    [](const ::testing::TestParamInfo<TCasConsole>& info) { return std::string(info.param.Nom); });

}  // namespace
}  // namespace rzq
