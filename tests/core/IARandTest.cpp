#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "AccesTestCore.h"
#include "IARand.h"

namespace rzq {
namespace {

using test::TAccesGenerateur;

struct CasConnu {
  std::string graine;               // hex bytes, or "-"
  std::map<int, uint32_t> sorties;  // n-th Next -> value
};

std::vector<CasConnu> LireVecteurs() {
  std::ifstream fichier(RZQ_TEST_DATA "/iarand.vec");
  std::vector<CasConnu> cas;
  std::string ligne;
  while (std::getline(fichier, ligne)) {
    if (ligne.empty() || ligne[0] == '#') continue;
    std::istringstream mots(ligne);
    CasConnu c;
    mots >> c.graine;
    for (std::string mot; mots >> mot;) {
      const auto egal = mot.find('=');
      c.sorties[std::stoi(mot.substr(0, egal))] =
          static_cast<uint32_t>(std::stoul(mot.substr(egal + 1), nullptr, 16));
    }
    cas.push_back(c);
  }
  return cas;
}

TEST(IARand, KnownAnswerVectors) {
  const auto cas = LireVecteurs();
  ASSERT_EQ(cas.size(), 2u);
  for (const CasConnu& c : cas) {
    TIARand g;
    g.Clear();
    if (c.graine != "-") {
      for (std::size_t i = 0; i < c.graine.size(); i += 2) {
        g.AddByte(static_cast<uint8_t>(std::stoul(c.graine.substr(i, 2), nullptr, 16)));
      }
    }
    g.Init();
    int n = 0;
    for (const auto& [rang, attendue] : c.sorties) {
      uint32_t v = 0;
      while (n < rang) {
        v = g.Next();
        ++n;
      }
      EXPECT_EQ(v, attendue) << "seed " << c.graine << ", output " << rang;
    }
  }
}

TEST(IARand, EnsemencerIsClearAddIntegerInit) {
  TIARand g;
  g.Next();  // whatever state it was in is discarded
  g.Ensemencer(0x01020304);
  EXPECT_EQ(g.Next(), 0x5034450Cu);
  EXPECT_EQ(TAccesGenerateur::RemainingCount(g), 255);
  EXPECT_EQ(TAccesGenerateur::SeedPosition(g), 4);
}

TEST(IARand, RemainingCountsDownAndRegenerates) {
  TIARand g;
  g.Clear();
  g.Init();
  EXPECT_EQ(TAccesGenerateur::RemainingCount(g), 256);
  g.Next();
  EXPECT_EQ(TAccesGenerateur::RemainingCount(g), 255);
  for (int i = 1; i < 256; ++i) g.Next();
  EXPECT_EQ(TAccesGenerateur::RemainingCount(g), 0);
  g.Next();
  EXPECT_EQ(TAccesGenerateur::RemainingCount(g), 255);
}

TEST(IARand, SeedBytesAddWithoutCarryAndWrapAt1024) {
  TIARand g;
  g.Clear();
  for (int i = 0; i < 1025; ++i) g.AddByte(1);
  EXPECT_EQ(TAccesGenerateur::SeedByte(g, 0), 2);
  for (int k = 1; k < 1024; ++k) ASSERT_EQ(TAccesGenerateur::SeedByte(g, k), 1) << k;
  EXPECT_EQ(TAccesGenerateur::SeedPosition(g), 1);

  g.Clear();
  g.AddByte(0xFF);
  g.Clear();  // Clear really zeroes: the next byte starts from 0 again
  EXPECT_EQ(TAccesGenerateur::SeedByte(g, 0), 0);
  g.AddByte(0xFF);
  while (TAccesGenerateur::SeedPosition(g) < 1024) g.AddByte(0);
  g.AddByte(0x02);  // lands on byte 0 again: 0xFF + 2 wraps to 0x01
  EXPECT_EQ(TAccesGenerateur::SeedByte(g, 0), 0x01);
  EXPECT_EQ(TAccesGenerateur::SeedByte(g, 1), 0x00);

  g.Clear();
  g.AddInteger(0x01020304);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(TAccesGenerateur::SeedByte(g, k), k + 1);
}

TEST(IARand, AddBufferAddsThenWipesItsSource) {
  TIARand g;
  g.Clear();
  uint8_t source[3] = {7, 8, 9};
  g.AddBuffer(source, 0);
  g.AddBuffer(source, -5);
  EXPECT_EQ(TAccesGenerateur::SeedPosition(g), 0);
  EXPECT_EQ(source[0], 7);

  g.AddBuffer(source, 3);
  EXPECT_EQ(TAccesGenerateur::SeedPosition(g), 3);
  EXPECT_EQ(TAccesGenerateur::SeedByte(g, 0), 7);
  EXPECT_EQ(TAccesGenerateur::SeedByte(g, 2), 9);
  EXPECT_EQ(source[0] | source[1] | source[2], 0);
}

TEST(IARand, ResetGathersAFreshSampleOfTheMachine) {
  TIARand a;
  a.Reset();
  // 33 samples; the counter and the disk samples are present only when readable.
  const int32_t position = TAccesGenerateur::SeedPosition(a);
  EXPECT_TRUE(position == 409 || position == 401 || position == 389 || position == 381) << position;
  EXPECT_EQ(TAccesGenerateur::RemainingCount(a), 256);
  TIARand b;
  EXPECT_NE(a.Next(), b.Next());  // random fill of the samples Linux lacks

  a.Clear();
  EXPECT_EQ(TAccesGenerateur::RemainingCount(a), 0);
  EXPECT_EQ(TAccesGenerateur::SeedPosition(a), 0);
  for (int k = 0; k < TIARand::kOctetsGraine; ++k) ASSERT_EQ(TAccesGenerateur::SeedByte(a, k), 0);
}

// The batch reader hands out Next's outputs in order, whether read one by one
// or looked ahead and skipped, with the next batch prepared beside it at any
// pace; and Rendre leaves the generator where Next alone would have left it,
// at every stopping point: before, inside and just past each batch boundary,
// from any start within a batch, before or after the next batch is complete.
TEST(IARand, BatchReaderMatchesNextAndWritesBackAtEveryStop) {
  for (const int depart : {0, 1, 100, 255}) {         // outputs drawn before the reader
    for (const int pas : {0, 1, 4}) {                 // steps of Avancer per output read
      for (int lus = 0; lus <= 3 * 256 + 2; ++lus) {  // outputs read by the reader
        SCOPED_TRACE("start " + std::to_string(depart) + ", steps " + std::to_string(pas) +
                     ", read " + std::to_string(lus));
        TIARand g, reference;
        g.Ensemencer(31);
        reference.Ensemencer(31);
        for (int i = 0; i < depart; ++i) {
          g.Next();
          reference.Next();
        }
        {
          TIARand::TLecteurLots lecteur(g);
          for (int i = 0; i < lus;) {
            // Every third read looks ahead by two and skips them, as the
            // stream loops do when the batch still holds the outputs.
            if (i % 3 == 2 && lus - i >= 2 && lecteur.Disponibles() >= 2) {
              ASSERT_EQ(lecteur.Apercu(0), reference.Next());
              ASSERT_EQ(lecteur.Apercu(1), reference.Next());
              lecteur.Sauter(2);
              i += 2;
            } else {
              ASSERT_EQ(lecteur.Next(), reference.Next());
              ++i;
            }
            lecteur.Avancer(pas);
          }
          lecteur.Rendre(g);
        }
        for (int i = 0; i < 300; ++i) ASSERT_EQ(g.Next(), reference.Next()) << "after " << i;
      }
    }
  }
}

}  // namespace
}  // namespace rzq
