// The rules of `rzq evaluate` on hand-made p-values and streams: the
// proportion passing and its bounds, the uniformity of the p-values, the
// avalanche count of a planted stream, and counts that slices add up.
#include <gtest/gtest.h>

#include <vector>

#include "RZQEvaluation.h"
#include "RZQTools.h"

namespace rzq::stats {
namespace {

// m sequences of which reussies pass (p = 0.5) and the others fail (p = 0.001).
TComptesTest Comptes(std::uint64_t m, std::uint64_t reussies) {
  TComptesTest c;
  c.Sequences = m;
  c.Reussites = reussies;
  c.Classes[ClasseP(0.5)] = reussies;
  c.Classes[ClasseP(0.001)] = m - reussies;
  return c;
}

TEST(EvaluationTest, ProportionIsJudgedAgainstItsThreeSigmaBounds) {
  // 100 sequences: 0.99 ± 3 √(0.99 × 0.01 / 100) = 0.99 ± 0.029850.
  const TBornesProportion b = BornesProportion(100);
  EXPECT_NEAR(b.Basse, 0.960150, 1e-6);
  EXPECT_NEAR(b.Haute, 1.019850, 1e-6);
  struct TCas {
    std::uint64_t M, Reussies;
    bool Hors;
  } cas[] = {{100, 100, false},
             {100, 97, false},
             {100, 96, true},
             {1000, 981, false},
             {1000, 980, true}};  // 1000: low bound 0.980561
  for (const TCas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.Reussies << "/" << c.M);
    EXPECT_EQ(Juger(Comptes(c.M, c.Reussies)).ProportionHors, c.Hors);
  }
  EXPECT_EQ(Juger(Comptes(1000, 981)).Proportion, 0.981);
}

TEST(EvaluationTest, PValuesAreBinnedByTenthsAndAlphaSplitsPassFromFail) {
  EXPECT_EQ(ClasseP(0.0), 0);
  EXPECT_EQ(ClasseP(0.0999), 0);
  EXPECT_EQ(ClasseP(0.1), 1);
  EXPECT_EQ(ClasseP(0.95), 9);
  EXPECT_EQ(ClasseP(1.0), 9);
  TComptesEvaluation comptes;
  TMesureCle mesure;
  mesure.Sequences.push_back({TTypeDonnees::A, 0, {{"t_p", 0.0099999}}});
  mesure.Sequences.push_back({TTypeDonnees::A, 0, {{"t_p", 0.01}}});
  comptes.Ajouter(mesure, {0});
  const TComptesTest& c = comptes.Lignes.at({0, 0, "t_p"});
  EXPECT_EQ(c.Sequences, 2u);
  EXPECT_EQ(c.Reussites, 1u);
  EXPECT_EQ(c.Classes[0], 2u);
}

TEST(EvaluationTest, UniformityIsTheChiSquareOfTenBinsWithNineDegrees) {
  // Ten equal bins: chi² = 0, p = 1.
  EXPECT_DOUBLE_EQ(PUniformite({10, 10, 10, 10, 10, 10, 10, 10, 10, 10}), 1.0);
  // chi² = (10² + 10²) / 10 = 20 with 9 degrees of freedom: p = 0.017912
  // (the series of the upper incomplete gamma function at 9/2, 10).
  EXPECT_NEAR(PUniformite({20, 0, 10, 10, 10, 10, 10, 10, 10, 10}), 0.017912, 1e-6);
  // Every p-value in one bin fails below 0.0001, but is judged only from
  // 55 sequences on.
  TComptesTest peu = Comptes(54, 54);
  TComptesTest assez = Comptes(55, 55);
  EXPECT_LT(Juger(peu).PUniformite, kSeuilUniformite);
  EXPECT_FALSE(Juger(peu).UniformiteHors);
  EXPECT_TRUE(Juger(assez).UniformiteHors);
  EXPECT_FALSE(Juger(assez).ProportionHors);
}

// A test whose p-values are not uniform by design (a Poisson count that is
// mostly 0, p = 1): every sequence passing is no fault, nor the p-values in
// one bin, but too few passes still are.
TEST(EvaluationTest, TestsOfCountsAreJudgedOnTooFewPassesOnly) {
  EXPECT_FALSE(PUniforme("word_repeat_4_p"));
  EXPECT_FALSE(PUniforme("bit_serial_p"));
  EXPECT_TRUE(PUniforme("chi_square_p"));
  const TComptesTest toutes = Comptes(5000, 5000);  // above 0.99 + 3 sigma = 0.99422
  EXPECT_TRUE(Juger(toutes).ProportionHors);
  EXPECT_TRUE(Juger(toutes).UniformiteHors);
  EXPECT_FALSE(Juger(toutes, false).ProportionHors);
  EXPECT_FALSE(Juger(toutes, false).UniformiteJugee);
  EXPECT_FALSE(Juger(toutes, false).UniformiteHors);
  EXPECT_TRUE(Juger(Comptes(5000, 4900), false).ProportionHors);
}

TEST(EvaluationTest, PlantedStreamGivesItsDifferingBitsByDistanceFromTheStart) {
  std::vector<std::uint8_t> a(300, 0x5A), b = a;
  constexpr std::size_t kDebut = 20;
  for (int d = 0; d < 8; ++d) b[kDebut + d] ^= 0xFF;   // 8 bits differ
  for (int d = 8; d < 16; ++d) b[kDebut + d] ^= 0x11;  // 2 bits
  b[kDebut - 1] ^= 0xFF;                               // before the start: not counted
  TCourbeCle courbe{};
  // b is read only up to its 260th byte: 240 distances.
  EXPECT_EQ(AjouterDifferences(a.data(), a.size(), b.data(), 260, kDebut, courbe), 240);
  for (int d = 0; d < kDistances; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(courbe[static_cast<std::size_t>(d)], d < 8 ? 8u : d < 16 ? 2u : 0u);
  }
  // Two keys, the planted curve and a zero one: mean 0.5, spread 0.5 of the
  // 8 bits compared at distance 0; 2/16 ± 2/16 at distance 8.
  TComptesEvaluation comptes;
  TMesureCle une;
  une.Numero = 0;
  une.Courbes = {{courbe, TCourbeCle{}}};
  TMesureCle autre;
  autre.Numero = 1;
  autre.Courbes = {{TCourbeCle{}, TCourbeCle{}}};
  comptes.Ajouter(une, {0});
  comptes.Ajouter(autre, {0});
  const TCourbeMoyenne m = Moyenne(comptes.Courbes[0][0], 8);
  EXPECT_DOUBLE_EQ(m.Moyenne[0], 0.5);
  EXPECT_DOUBLE_EQ(m.Ecart[0], 0.5);
  EXPECT_DOUBLE_EQ(m.Moyenne[8], 0.125);
  EXPECT_DOUBLE_EQ(m.Ecart[8], 0.125);
  EXPECT_DOUBLE_EQ(m.Moyenne[20], 0.0);
}

TEST(EvaluationTest, SlicesAddUpToTheWholeAndAKeyCountsOnce) {
  const auto mesure = [](std::uint64_t numero) {
    TMesureCle m;
    m.Numero = numero;
    m.Sequences.push_back(
        {TTypeDonnees::Aleatoire, 0, {{"x_p", 0.05 * static_cast<double>(numero)}, {"y_p", 0.5}}});
    TCourbeCle c{};
    c[0] = static_cast<std::uint32_t>(numero);
    m.Courbes = {{c, c}};
    return m;
  };
  TComptesEvaluation entiere, debut, fin;
  for (std::uint64_t i = 0; i < 6; ++i) entiere.Ajouter(mesure(i), {0});
  for (const std::uint64_t i : {4, 0, 5}) fin.Ajouter(mesure(i), {0});
  for (const std::uint64_t i : {2, 1, 3}) debut.Ajouter(mesure(i), {0});
  debut.Fusionner(fin);
  EXPECT_EQ(debut.Plages, entiere.Plages);
  EXPECT_EQ(debut.ClesMesurees(), 6u);
  EXPECT_EQ(debut.Ordre, entiere.Ordre);
  for (const auto& cle : entiere.Ordre) {
    EXPECT_EQ(debut.Lignes.at(cle).Reussites, entiere.Lignes.at(cle).Reussites);
    EXPECT_EQ(debut.Lignes.at(cle).Classes, entiere.Lignes.at(cle).Classes);
  }
  EXPECT_EQ(debut.Courbes[0][1].Carres, entiere.Courbes[0][1].Carres);
  EXPECT_THROW(debut.Fusionner(fin), Exception);
}

// Method 5 writes the plain byte itself as its 3-byte block's first byte:
// the avalanche curves of a real key then have known points. Flipping one
// plain bit changes exactly one bit of the byte at distance 0 (the streams
// aligned on the flipped byte's block), and under two keys the same plain
// text gives the same byte at every third distance.
TEST(EvaluationTest, MethodFiveShowsTheAlignmentOfTheAvalancheCurves) {
  TPlanEvaluation plan;
  plan.Graine = 5;
  plan.Cles = 1;
  plan.Octets = kOctetsMinEvaluation;
  plan.Methodes = {5};
  const TMesureCle mesure = MesurerCle(plan, 0);
  ASSERT_EQ(mesure.Courbes.size(), 1u);
  const TCourbeCle& clair = mesure.Courbes[0][0];
  const TCourbeCle& cle = mesure.Courbes[0][1];
  EXPECT_EQ(clair[0], kInversionsClair.size());
  for (std::size_t d = 0; d < kDistances; d += 3) {
    SCOPED_TRACE(d);
    EXPECT_EQ(cle[d], 0u);
    if (d + 2 < kDistances) {
      EXPECT_GT(cle[d + 1] + cle[d + 2], 0u);
    }
  }
  // Every data type gave its sequences, each with its tests, and each made
  // input its ChaCha20 control.
  std::vector<int> parType(kNbTypesDonnees);
  std::vector<int> temoins(kNbTypesDonnees);
  for (const TSequenceMesuree& s : mesure.Sequences) {
    EXPECT_TRUE(s.Methode == 5 || s.Methode == kMethodeControle) << s.Methode;
    EXPECT_FALSE(s.Tests.empty());
    ++(s.Methode == kMethodeControle ? temoins : parType)[static_cast<std::size_t>(s.Type)];
  }
  EXPECT_EQ(parType, (std::vector<int>{1, 1, 1, 1, 1, 4, 5, 1}));
  EXPECT_EQ(temoins, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0}));
}

// Keys come from the run's seed and their number alone, and differ.
TEST(EvaluationTest, KeysDeriveFromTheSeedAndTheirNumber) {
  EXPECT_EQ(CleNumero(7, 3), CleNumero(7, 3));
  EXPECT_NE(CleNumero(7, 3), CleNumero(7, 4));
  EXPECT_NE(CleNumero(7, 3), CleNumero(8, 3));
}

}  // namespace
}  // namespace rzq::stats
