/*
 * Tests the encoder at three levels: each method's exact block, the choice of method, and whole
 * streams. Exact blocks are checked on an identity grid with scripted generator outputs. The other
 * tests fix the seed and compare against a second object copied before encoding starts. All of
 * them share the one generator behind GenerateurCommun, so where each seed or script is set,
 * relative to constructing an encoder, decides what the test measures.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "RZQSuivi.h"

namespace rzq {
namespace {

using test::Cellules;
using test::Identite;
using test::TAccesGrille;

constexpr uint32_t kTemoin = 0xABCD1234;  // scripted after a method's draws

// An encoder whose grid is the identity, so that a cell's value is its index.
struct EncodeurIdentite : ::testing::Test {
  // The encoder is built with the fixture, before SetUp runs, so this seed governs later draws
  // only. The grid it was built with is replaced here.
  void SetUp() override {
    GenerateurCommun().Ensemencer(20);
    TAccesGrille::DefinirGrille(encodeur, Identite());
  }
  TRZQChiffre encodeur;
};

using MethodesTest = EncodeurIdentite;

TEST_F(MethodesTest, LayoutsDrawsAndWrapAround) {
  struct Cas {
    const char* nom;
    void (TRZQChiffre::*methode)(uint8_t, TBlocChiffre&);
    uint8_t clair;
    std::vector<uint32_t> tirages;
    TBlocChiffre bloc;
  };
  // On the identity grid the high hex digit is the row and the low one the column. In the first
  // case a draw of 13 gives k = 14, so column 3 becomes (3 + 14) & 15 = 1, hence 0x21. The draw of
  // 0 gives a step of 1, so row 2 becomes 3, hence 0x33.
  const Cas cas[] = {
      {"1: k = 14 lands two columns left", &TRZQChiffre::Methode1, 0x23, {13, 0}, {0x21, 0x33}},
      {"1: wraps both ways", &TRZQChiffre::Methode1, 0xF5, {11, 2}, {0xF1, 0x25}},
      {"2: k = j = 13", &TRZQChiffre::Methode2, 0x00, {12, 12}, {0x0D, 0x0E, 0xD0, 0xE0}},
      {"2: wraps", &TRZQChiffre::Methode2, 0x9C, {3, 6}, {0x90, 0x91, 0x0C, 0x1C}},
      {"3: column, row 0, s = 0", &TRZQChiffre::Methode3, 0x05, {0, 0}, {0xF5, 0x15}},
      {"3: row, s = 1", &TRZQChiffre::Methode3, 0x50, {1, 1}, {0x51, 0x5F}},
      {"4: 1 2 then 2 rejected, 14 15, row",
       &TRZQChiffre::Methode4,
       0x40,
       {0, 1, 2, 1},
       {0x41, 0x42, 0x4E, 0x4F}},
      {"4: 15 14 then 15 rejected, 1 2, column",
       &TRZQChiffre::Methode4,
       0x0F,
       {3, 3, 0, 0},
       {0xFF, 0xEF, 0x1F, 0x2F}},
      {"5: row from column 15", &TRZQChiffre::Methode5, 0x1F, {1}, {0x1F, 0x10, 0x11}},
      {"5: column from row 15", &TRZQChiffre::Methode5, 0xF3, {0}, {0xF3, 0x03, 0x13}},
  };
  for (const Cas& c : cas) {
    std::vector<uint32_t> script = c.tirages;
    // One draw too few leaves a scripted value to be returned in place of the witness, and one too
    // many consumes the witness.
    script.push_back(kTemoin);
    test::Scripter(script);
    // Starts with the wrong size and stale bytes, so a method that appends or forgets to resize
    // fails the comparison.
    TBlocChiffre bloc(7, 0xEE);
    (encodeur.*c.methode)(c.clair, bloc);
    EXPECT_EQ(bloc, c.bloc) << c.nom;
    EXPECT_EQ(GenerateurCommun().Next(), kTemoin) << c.nom << ": wrong number of draws";
    EXPECT_EQ(Cellules(encodeur), Identite()) << c.nom << ": a method changed the grid";
  }
}

TEST_F(MethodesTest, Methode4YieldsExactlyTheEightOffsetOrders) {
  std::set<std::vector<int>> ordres;
  TBlocChiffre bloc;
  for (int i = 0; i < 2000; ++i) {
    encodeur.Methode4(0x88, bloc);
    // The offsets are 1, 2, 14 and 15, never 0, so a first byte still in row 8 means the block
    // runs along the row.
    const bool ligne = (bloc[0] >> 4) == 8;
    std::vector<int> decalages;
    // Adding 8 modulo 16 is the same as subtracting the plain coordinate 8: byte 0x86 on the row
    // gives (6 + 8) & 15 = 14.
    for (const uint8_t v : bloc) decalages.push_back(((ligne ? v & 15 : v >> 4) + 8) & 15);
    ordres.insert(decalages);
  }
  const std::set<std::vector<int>> attendus = {{1, 2, 14, 15}, {1, 2, 15, 14}, {2, 1, 14, 15},
                                               {2, 1, 15, 14}, {14, 15, 1, 2}, {14, 15, 2, 1},
                                               {15, 14, 1, 2}, {15, 14, 2, 1}};
  EXPECT_EQ(ordres, attendus);
}

TEST(Chiffre, FixedMethodStillDrawsTheSlotFirst) {
  const std::size_t longueurs[] = {2, 4, 2, 4, 3};
  for (int methode = 1; methode <= 5; ++methode) {
    GenerateurCommun().Ensemencer(21);
    const auto encodeur = TRZQChiffre::PourMethode(methode);
    TBlocChiffre bloc;
    for (int i = 0; i < 200; ++i) {
      encodeur->ChiffrerOctet(static_cast<uint8_t>(i), bloc);
      ASSERT_EQ(bloc.size(), longueurs[methode - 1]) << "method " << methode;
    }
  }
  GenerateurCommun().Ensemencer(22);
  const auto cinq = TRZQChiffre::PourMethode(5);
  TAccesGrille::DefinirGrille(*cinq, Identite());
  test::Scripter({3, 1, kTemoin});  // slot 3, then Methode5 along the row
  TBlocChiffre bloc;
  cinq->ChiffrerOctet(0x1F, bloc);
  EXPECT_EQ(bloc, (TBlocChiffre{0x1F, 0x10, 0x11}));
  EXPECT_EQ(GenerateurCommun().Next(), kTemoin);

  // One numbering: 0 for the five at random, 1 to 5 for one method.
  for (const auto& [numero, message] :
       {std::pair<int, const char*>{
            6, "Méthode de chiffrement inconnue : 6 (les méthodes sont numérotées de 1 à 5)"},
        {256, "Méthode de chiffrement inconnue : 256 (les méthodes sont numérotées de 1 à 5)"},
        {-1, "Méthode de chiffrement inconnue : -1 (les méthodes sont numérotées de 1 à 5)"}}) {
    // 256 would become 0, a valid number, if it were narrowed to a byte before the range check.
    try {
      TRZQChiffre::PourMethode(numero);
      ADD_FAILURE() << "number " << numero << " accepted";
    } catch (const ERZQException& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
  GenerateurCommun().Ensemencer(22);
  const auto deux = TRZQChiffre::PourMethode(2);
  for (int i = 0; i < 50; ++i) deux->ChiffrerOctet(static_cast<uint8_t>(i), bloc);
  // Counts are indexed by method number minus one, so method 2 is entry 1.
  EXPECT_EQ(deux->ComptesMethodes(), (std::array<uint64_t, 5>{0, 50, 0, 0, 0}));
  const auto toutes = TRZQChiffre::PourMethode(0);
  for (int i = 0; i < 500; ++i) toutes->ChiffrerOctet(static_cast<uint8_t>(i), bloc);
  for (const uint64_t compte : toutes->ComptesMethodes()) EXPECT_GT(compte, 0u);
}

TEST(Chiffre, EvolvesWithThePlainByteAlone) {
  GenerateurCommun().Ensemencer(23);
  TRZQChiffre encodeur;
  TRZQGrille temoin;
  temoin.Copier(encodeur);
  TBlocChiffre bloc;
  for (int i = 0; i < 300; ++i) {
    // 31 is odd, so the first 256 products take every byte value once modulo 256.
    encodeur.ChiffrerOctet(static_cast<uint8_t>(i * 31), bloc);
    temoin.Evoluer(static_cast<uint8_t>(i * 31));
  }
  EXPECT_TRUE(encodeur.EnPhase(temoin));
}

TEST(Chiffre, StreamIsTheBlocksBackToBack) {
  std::string clair;
  for (int i = 0; i < 200000; ++i) clair += static_cast<char>(i * 131 + i / 7);
  GenerateurCommun().Ensemencer(24);
  TRZQChiffre parFlux;
  TRZQChiffre parOctet;
  // The copy must precede any encoding, so that both encoders start from the same grid.
  parOctet.Copier(parFlux);

  GenerateurCommun().Ensemencer(25);
  std::istringstream source(clair);
  std::ostringstream destination;
  destination << "en-tête:";  // writing starts at the destination's position
  parFlux.ChiffrerFlux(source, destination);

  // The same seed again gives the byte-by-byte encoder the draws the stream had. Without it the
  // blocks would differ even with equal grids.
  GenerateurCommun().Ensemencer(25);
  std::string attendu = "en-tête:";
  TBlocChiffre bloc;
  for (const char c : clair) {
    parOctet.ChiffrerOctet(static_cast<uint8_t>(c), bloc);
    attendu.append(bloc.begin(), bloc.end());
  }
  EXPECT_EQ(destination.str(), attendu);
  EXPECT_TRUE(parFlux.EnPhase(parOctet));
}

TEST(Chiffre, EmptySourceWritesNothingAndDrawsNothing) {
  GenerateurCommun().Ensemencer(26);
  TRZQChiffre encodeur;
  const auto avant = Cellules(encodeur);
  // Seeded again after construction, so that only draws made by the stream call could move the
  // generator on from its first output.
  GenerateurCommun().Ensemencer(27);
  std::istringstream source;
  std::ostringstream destination;
  encodeur.ChiffrerFlux(source, destination);
  EXPECT_TRUE(destination.str().empty());
  EXPECT_EQ(Cellules(encodeur), avant);
  EXPECT_EQ(GenerateurCommun().Next(), test::SortieApres(0, 27));
}

// The grid is damaged once the first batch of a long stream is encoded: the
// next byte's check fails, and every block written before it stays in the
// destination, whole, while the source stands just past the byte that failed.
TEST(Chiffre, SecureModeErrorKeepsTheBlocksBefore) {
  GenerateurCommun().Ensemencer(28);
  TRZQChiffre encodeur;
  encodeur.ModeSecurise = true;
  TRZQDechiffre decodeur;
  // Copied before the damage, so the decoder keeps a sound grid that can follow the blocks
  // written.
  decodeur.Copier(encodeur);
  std::string clair(2u << 20, '\0');
  for (std::size_t i = 0; i < clair.size(); ++i) clair[i] = static_cast<char>(i * 7 + i / 251);

  struct TAbimer : TSuivi {
    TRZQChiffre& Encodeur;
    std::uint64_t Faits = 0;
    explicit TAbimer(TRZQChiffre& e) : Encodeur(e) {}
    void Avancer(std::uint64_t octets) override {
      // Only the first progress report does the damage. By then that batch is encoded, so its
      // bytes count as done.
      if (Faits == 0) {
        // Two cells hold the same value: the next evolution's check fails.
        const uint8_t cellule = Encodeur.Position('z');
        // Flipping the lowest bit names the neighbouring cell in the same row, for example 37
        // gives 36, so the index stays within the grid and differs from the cell written.
        TAccesGrille::EcrireCase(Encodeur, cellule, TAccesGrille::Valeur(Encodeur, cellule ^ 1));
      }
      Faits += octets;
    }
  } abimer(encodeur);
  std::istringstream source(clair);
  std::ostringstream destination;
  EXPECT_THROW(encodeur.ChiffrerFlux(source, destination, &abimer), ERZQException);
  const std::uint64_t avant = abimer.Faits;
  ASSERT_GT(avant, 0u);
  // The failure must fall inside the stream; otherwise the checks on the position and the prefix
  // would prove nothing.
  ASSERT_LT(avant, clair.size());
  // tellg returns -1 on a failed stream, so this also requires the source to be left usable after
  // any reading ahead.
  EXPECT_EQ(static_cast<std::uint64_t>(source.tellg()), avant + 1);
  // The blocks written decode to exactly the bytes before the failure.
  std::istringstream chiffre(destination.str());
  std::ostringstream decode;
  // A block written for the failing byte would add to the decoded text or raise an error, so
  // equality with the prefix rules it out.
  decodeur.DechiffrerFlux(chiffre, decode);
  EXPECT_EQ(decode.str(), clair.substr(0, avant));
}

}  // namespace
}  // namespace rzq
