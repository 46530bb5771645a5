// The speed measure of `rzq speed`, called directly.
#include <gtest/gtest.h>

#include <cstdint>

#include "RZQVitesse.h"

namespace rzq {
namespace {

void Ensemencer(uint32_t graine) {
  GenerateurCommun().Ensemencer(graine);
}

constexpr std::uint64_t kPas = 64 * 1024;  // plain bytes per encryption step

// Every method, both modes, in several rounds: everything comes back, each
// fixed method gives exactly its block length per byte, and the clock ran at
// least as long as asked.
TEST(VitesseTest, EveryRowComesBackWithItsMethodsBlockLength) {
  Ensemencer(7);
  const double attendu[] = {3.0, 2.0, 4.0, 2.0, 4.0, 3.0};  // all, then methods 1..5
  for (int methode = 0; methode <= 5; ++methode) {
    for (const bool securise : {false, true}) {
      SCOPED_TRACE(testing::Message() << "method " << methode << ", secure " << securise);
      const TMesureVitesse m = MesurerVitesse({methode, securise, 0.05, 2 * kPas});
      EXPECT_TRUE(m.RetourIdentique) << m.Echec;
      EXPECT_EQ(m.Echec, "");
      EXPECT_GT(m.OctetsClairs, 0u);
      EXPECT_EQ(m.OctetsClairs % kPas, 0u);
      EXPECT_EQ(m.OctetsDechiffres, m.OctetsClairs);
      EXPECT_GE(m.SecondesChiffrement, 0.05);
      EXPECT_GT(m.SecondesDechiffrement, 0.0);
      EXPECT_GT(m.ChiffrementMoS(), 0.0);
      EXPECT_GT(m.DechiffrementMoS(), 0.0);
      EXPECT_LT(m.AllerRetourMoS(), std::min(m.ChiffrementMoS(), m.DechiffrementMoS()));
      if (methode == 0) {
        EXPECT_NEAR(m.OctetsChiffresParOctet(), 3.0, 0.05);
      } else {
        EXPECT_EQ(m.OctetsChiffres, static_cast<std::uint64_t>(attendu[methode]) * m.OctetsClairs);
      }
    }
  }
}

// The figures follow from the counts and the times.
TEST(VitesseTest, ThroughputsArePlainMegabytesPerSecond) {
  TMesureVitesse m;
  m.OctetsClairs = 6'000'000;
  m.OctetsDechiffres = 6'000'000;
  m.OctetsChiffres = 18'000'000;
  m.SecondesChiffrement = 2.0;
  m.SecondesDechiffrement = 1.0;
  EXPECT_DOUBLE_EQ(m.ChiffrementMoS(), 3.0);
  EXPECT_DOUBLE_EQ(m.DechiffrementMoS(), 6.0);
  EXPECT_DOUBLE_EQ(m.AllerRetourMoS(), 2.0);
  EXPECT_DOUBLE_EQ(m.OctetsChiffresParOctet(), 3.0);
}

// A decoder out of phase is a round trip that did not come back, not an error.
TEST(VitesseTest, DecoderOutOfPhaseFailsTheRow) {
  Ensemencer(11);
  TDemandeVitesse demande{0, false, 0.05, kOctetsParTour};
  demande.TEST_EnPhase = [](TRZQChiffre&, TRZQDechiffre& dechiffre) { dechiffre.Echanger(0, 1); };
  const TMesureVitesse m = MesurerVitesse(demande);
  EXPECT_FALSE(m.RetourIdentique);
  EXPECT_NE(m.Echec, "");
  EXPECT_LT(m.OctetsDechiffres, m.OctetsClairs);
  EXPECT_GT(m.OctetsClairs, 0u);
}

// The progress hears of the timed work between steps, and can stop the measure.
class TSuiviCompte : public TSuivi {
 public:
  explicit TSuiviCompte(int arretApres) : ArretApres(arretApres) {}
  void Avancer(std::uint64_t microsecondes) override {
    Total += microsecondes;
    if (++Appels == ArretApres) throw EInterruption();
  }
  int ArretApres;
  int Appels = 0;
  std::uint64_t Total = 0;
};

TEST(VitesseTest, ProgressCountsTheTimedWorkAndStops) {
  Ensemencer(3);
  TSuiviCompte suivi(-1);
  const TMesureVitesse m = MesurerVitesse({1, true, 0.05, 3 * kPas}, &suivi);
  ASSERT_TRUE(m.RetourIdentique);
  // One call per encrypted and per decrypted step.
  EXPECT_EQ(static_cast<std::uint64_t>(suivi.Appels), 2 * m.OctetsClairs / kPas);
  const double secondes = m.SecondesChiffrement + m.SecondesDechiffrement;
  EXPECT_LE(static_cast<double>(suivi.Total), secondes * 1e6 + 1);
  EXPECT_GE(static_cast<double>(suivi.Total), secondes * 1e6 - static_cast<double>(suivi.Appels));

  TSuiviCompte arret(2);
  EXPECT_THROW(MesurerVitesse({0, false, 0.05}, &arret), EInterruption);
  EXPECT_EQ(arret.Appels, 2);
}

}  // namespace
// A row asked in a form runs in it, and the stream loops go back to the form
// they had.
TEST(VitesseTest, RowRunsInTheFormAskedThenRestoresTheFormInUse) {
  const TFormeNoyau* const avant = &FormeNoyauEnUsage();
  for (const TFormeNoyau& f : FormesNoyau()) {
    if (!f.Disponible()) continue;
    Ensemencer(12);
    const TMesureVitesse m = MesurerVitesse({1, false, 0.05, kPas, &f});
    EXPECT_TRUE(m.RetourIdentique) << f.Nom;
    EXPECT_EQ(m.Forme, &f);
    EXPECT_EQ(&FormeNoyauEnUsage(), avant) << f.Nom;
  }
  EXPECT_EQ(MesurerVitesse({1, false, 0.05, kPas}).Forme, avant);
}

}  // namespace rzq
