// The statistics of `rzq stats` on hand-checkable streams, and the measure of
// one row called directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "RZQMesureStats.h"
#include "RZQStatistiques.h"
#include "RZQTools.h"

namespace {

using namespace rzq::stats;

TCompteurFlux Compter(const std::vector<std::uint8_t>& octets) {
  TCompteurFlux compteur;
  compteur.Ajouter(octets.data(), octets.size());
  return compteur;
}

TEST(StatistiquesTest, ConstantStreamFailsEveryTest) {
  for (const int valeur : {0x00, 0x61, 0xFF}) {
    SCOPED_TRACE(valeur);
    const TCompteurFlux c =
        Compter(std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(valeur)));
    EXPECT_EQ(Entropie(c.Frequences()), 0.0);
    const TKhiDeux khi = KhiDeuxUniforme(c.Frequences());
    EXPECT_DOUBLE_EQ(khi.Statistique, 255.0 * 4096);  // n copies of one value: 255 n
    EXPECT_LT(khi.P, 1e-3);
    EXPECT_EQ(c.CorrelationSerielle(), 1.0);
    EXPECT_LT(PMonobit(c.Bits().Uns(), c.Bits().Bits()), 1e-3);
    EXPECT_LT(PSuites(c.Bits().Uns(), c.Bits().Bits(), c.Bits().Suites()), 1e-3);
  }
}

TEST(StatistiquesTest, EqualCountsOfAllValuesGiveChiSquareZero) {
  for (const int fois : {1, 3}) {
    std::vector<std::uint8_t> octets;
    for (int k = 0; k < fois; ++k) {
      for (int v = 0; v < 256; ++v) octets.push_back(static_cast<std::uint8_t>(v));
    }
    const TCompteurFlux c = Compter(octets);
    const TKhiDeux khi = KhiDeuxUniforme(c.Frequences());
    EXPECT_EQ(khi.Statistique, 0.0);
    EXPECT_EQ(khi.DegresLiberte, 255);
    EXPECT_DOUBLE_EQ(khi.P, 1.0);
    EXPECT_DOUBLE_EQ(Entropie(c.Frequences()), 8.0);
  }
}

// Pairs are (byte i, byte i + 1) with the last paired with the first; the
// stream is fed in two pieces split at every place, so that the pair across a
// piece boundary counts too.
TEST(StatistiquesTest, SerialCorrelationOfShortStreams) {
  struct TCas {
    std::vector<std::uint8_t> Octets;
    double Attendu;
  };
  const TCas cas[] = {
      {{0, 255}, -1.0},               // alternating
      {{0, 255, 0, 255}, -1.0},       // alternating
      {{0, 255, 0}, -0.5},            // (3*0 - 255^2) / (3*255^2 - 255^2)
      {{1, 2, 3}, -0.5},              // (3*11 - 36) / (3*14 - 36)
      {{7, 7, 7, 9, 9, 9}, 1.0 / 3},  // (6*386 - 48^2) / (6*390 - 48^2)
  };
  for (const TCas& c : cas) {
    for (std::size_t coupe = 0; coupe <= c.Octets.size(); ++coupe) {
      SCOPED_TRACE(::testing::Message() << c.Octets.size() << " octets, coupe " << coupe);
      TCompteurFlux compteur;
      compteur.Ajouter(c.Octets.data(), coupe);
      compteur.Ajouter(c.Octets.data() + coupe, c.Octets.size() - coupe);
      EXPECT_NEAR(compteur.CorrelationSerielle(), c.Attendu, 1e-12);
      EXPECT_EQ(compteur.Octets(), c.Octets.size());
    }
  }
}

TCompteurBits Bits(const std::string& texte) {
  TCompteurBits bits;
  for (const char b : texte) bits.AjouterBit(b == '1');
  return bits;
}

// The worked examples of the frequency and the runs tests of NIST SP 800-22.
TEST(StatistiquesTest, NistWorkedExamples) {
  const TCompteurBits monobit = Bits("1011010101");
  EXPECT_NEAR(PMonobit(monobit.Uns(), monobit.Bits()), 0.527089, 1e-6);
  const TCompteurBits suites = Bits("1001101011");
  EXPECT_EQ(suites.Suites(), 7u);
  EXPECT_NEAR(PSuites(suites.Uns(), suites.Bits(), suites.Suites()), 0.147232, 1e-6);
  // Too many ones for the runs test to apply (|0.75 - 1/2| >= 2 / sqrt(100)):
  // the stream fails it, however its runs look.
  const TCompteurBits biais =
      Bits(std::string(25, '1') + std::string(25, '0') + std::string(50, '1'));
  EXPECT_EQ(PSuites(biais.Uns(), biais.Bits(), biais.Suites()), 0.0);
}

// Bytes count their bits most significant first, across byte boundaries too.
TEST(StatistiquesTest, BytesGiveTheirBitsMostSignificantFirst) {
  const std::vector<std::uint8_t> cas[] = {
      {0x01, 0x00},  // 00000001 00000000: 3 runs (2 if read least significant first)
      {0x80, 0x7F, 0xAA, 0x55, 0x00, 0xFF, 0x12, 0xC3, 0x3C},
  };
  for (const auto& octets : cas) {
    TCompteurBits parOctet;
    std::string texte;
    for (const std::uint8_t o : octets) {
      parOctet.AjouterOctet(o);
      for (int k = 7; k >= 0; --k) texte += ((o >> k) & 1) != 0 ? '1' : '0';
    }
    SCOPED_TRACE(texte);
    const TCompteurBits parBit = Bits(texte);
    EXPECT_EQ(parOctet.Bits(), parBit.Bits());
    EXPECT_EQ(parOctet.Uns(), parBit.Uns());
    EXPECT_EQ(parOctet.Suites(), parBit.Suites());
  }
  EXPECT_EQ(Compter({0x01, 0x00}).Bits().Suites(), 3u);
}

TEST(StatistiquesTest, IndependenceOfTwoClassifications) {
  TTableContingence uniforme{};
  TTableContingence diagonale{};
  TTableContingence sansLigne{};
  for (int i = 0; i < 16; ++i) {
    diagonale[i][i] = 50;
    for (int j = 0; j < 16; ++j) {
      uniforme[i][j] = 9;
      sansLigne[i][j] = i == 3 ? 0 : 9;
    }
  }
  const TKhiDeux u = KhiDeuxIndependance(uniforme);
  EXPECT_EQ(u.Statistique, 0.0);
  EXPECT_EQ(u.DegresLiberte, 225);
  EXPECT_DOUBLE_EQ(u.P, 1.0);
  // Each class of one side fixes the other: chi-square = n (classes - 1).
  const TKhiDeux d = KhiDeuxIndependance(diagonale);
  EXPECT_DOUBLE_EQ(d.Statistique, 800.0 * 15);
  EXPECT_LT(d.P, 1e-100);
  EXPECT_EQ(KhiDeuxIndependance(sansLigne).DegresLiberte, 14 * 15);
}

class MesureStatsTest : public ::testing::Test {
 protected:
  void SetUp() override { rzq::GenerateurCommun().Ensemencer(2024); }
};

// Each fixed method makes blocks of its one length only, on every input; the
// five at random make blocks as the encoder's own method counts say.
TEST_F(MesureStatsTest, BlockCountsOfEachMethod) {
  constexpr std::uint64_t n = 1000;
  const std::size_t longueurs[] = {2, 4, 2, 4, 3};  // methods 1 to 5
  for (const TEntree entree : {TEntree::A, TEntree::Aleatoire, TEntree::Croissante}) {
    for (int m = 1; m <= 5; ++m) {
      SCOPED_TRACE(::testing::Message()
                   << "entrée " << static_cast<int>(entree) << ", méthode " << m);
      const TLigneStats l = MesurerStats({entree, m, n, nullptr});
      const std::size_t longueur = longueurs[m - 1];
      EXPECT_EQ(l.OctetsClairs, n);
      EXPECT_EQ(l.OctetsChiffres, n * longueur);
      for (std::size_t k = 2; k <= 4; ++k) EXPECT_EQ(l.Blocs[k - 2], k == longueur ? n : 0);
      for (int autre = 1; autre <= 5; ++autre)
        EXPECT_EQ(l.PartMethode(autre), autre == m ? 1.0 : 0.0);
    }
    const TLigneStats toutes = MesurerStats({entree, 0, n, nullptr});
    const auto& c = toutes.ComptesMethodes;
    EXPECT_EQ(toutes.Blocs[0], c[0] + c[2]);
    EXPECT_EQ(toutes.Blocs[1], c[4]);
    EXPECT_EQ(toutes.Blocs[2], c[1] + c[3]);
    EXPECT_EQ(toutes.Blocs[0] + toutes.Blocs[1] + toutes.Blocs[2], n);
    EXPECT_EQ(toutes.OctetsChiffres,
              2 * toutes.Blocs[0] + 3 * toutes.Blocs[1] + 4 * toutes.Blocs[2]);
    for (const auto k : c) EXPECT_GT(k, 0u);
    EXPECT_EQ(std::accumulate(toutes.Frequences.begin(), toutes.Frequences.end(), std::uint64_t{0}),
              toutes.OctetsChiffres);
  }
}

// Methode5 emits the plain byte as its block's first byte: the independence
// test sees it. The test runs on the random input from 100000 bytes only.
TEST_F(MesureStatsTest, IndependenceOnlyForEnoughRandomBytes) {
  EXPECT_FALSE(
      MesurerStats({TEntree::Aleatoire, 5, kOctetsIndependance - 1, nullptr}).Independance);
  EXPECT_FALSE(MesurerStats({TEntree::A, 5, kOctetsIndependance, nullptr}).Independance);
  EXPECT_FALSE(MesurerStats({TEntree::Croissante, 5, kOctetsIndependance, nullptr}).Independance);
  const TLigneStats cinq = MesurerStats({TEntree::Aleatoire, 5, kOctetsIndependance, nullptr});
  ASSERT_TRUE(cinq.Independance);
  EXPECT_EQ(cinq.Independance->DegresLiberte, 225);
  EXPECT_LT(cinq.Independance->P, 1e-100);
  // Each of the 16 classes of the plain byte meets one class of the first byte.
  EXPECT_NEAR(cinq.Independance->Statistique, 15.0 * kOctetsIndependance, 1.0);
}

TEST_F(MesureStatsTest, FileInputIsReadToItsEnd) {
  std::string contenu(70'000, '\0');  // more than one piece
  for (std::size_t i = 0; i < contenu.size(); ++i) contenu[i] = static_cast<char>(i * 7);
  std::istringstream fichier(contenu);
  const TLigneStats l = MesurerStats({TEntree::Fichier, 4, 0, &fichier});
  EXPECT_EQ(l.OctetsClairs, contenu.size());
  EXPECT_EQ(l.OctetsChiffres, 4 * contenu.size());
  EXPECT_FALSE(l.Independance);

  std::istringstream vide;
  EXPECT_THROW(MesurerStats({TEntree::Fichier, 0, 0, &vide}), rzq::Exception);
}

}  // namespace
