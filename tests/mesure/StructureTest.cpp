// The tests of the stream's structure (equal bytes, repeats, the serial tests,
// the serial correlation's p-value) on hand-made counts with known answers and
// on streams with a planted fault; the control row of ChaCha20.
#include <sodium.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "RZQControle.h"
#include "RZQFluxEntree.h"
#include "RZQMesureStats.h"
#include "RZQSortieDirecte.h"
#include "RZQStatistiques.h"
#include "RZQTools.h"

namespace {

using namespace rzq::stats;

// The stream fed in two pieces cut at `coupe`, so that what spans a piece
// boundary counts too.
TCompteurFlux Compter(const std::vector<std::uint8_t>& octets, std::size_t coupe) {
  TCompteurFlux c;
  c.Ajouter(octets.data(), coupe);
  c.Ajouter(octets.data() + coupe, octets.size() - coupe);
  return c;
}

// NIST SP 800-22's worked example of the serial test: ε = 0011011101, m = 3,
// its overlapping counts (the first m - 1 bits appended) written out.
TEST(StructureTest, SerialTestOfTheNistExample) {
  const std::vector<std::uint64_t> nu3 = {0, 1, 1, 2, 1, 2, 2, 1};
  const std::vector<std::uint64_t> nu2 = {1, 3, 3, 3};
  const std::vector<std::uint64_t> nu1 = {4, 6};
  EXPECT_NEAR(Psi2(nu3, 10), 2.8, 1e-12);
  EXPECT_NEAR(Psi2(nu2, 10), 1.2, 1e-12);
  EXPECT_NEAR(Psi2(nu1, 10), 0.4, 1e-12);
  const TSerie s = SerieNist(2.8, 1.2, 0.4, 2.0, 3);
  EXPECT_NEAR(s.P1, 0.808792, 1e-6);  // ∇ψ² = 1.6, 4 degrees of freedom
  EXPECT_NEAR(s.P2, 0.670320, 1e-6);  // ∇²ψ² = 0.8, 2 degrees of freedom
}

// The bit patterns from the pairs of bytes are those counted bit by bit on
// the cyclic stream; the serial tests on bits and bytes follow from them.
TEST(StructureTest, BitPatternsFromPairsAreTheCyclicCounts) {
  std::vector<std::uint8_t> octets;
  std::uint32_t x = 12345;
  for (int i = 0; i < 37; ++i) {
    x = x * 1103515245u + 12345u;
    octets.push_back(static_cast<std::uint8_t>(x >> 23));
  }
  const TPaires paires = Compter(octets, 20).PairesCycliques();
  std::string bits;
  for (const std::uint8_t o : octets) {
    for (int b = 7; b >= 0; --b) bits += ((o >> b) & 1) != 0 ? '1' : '0';
  }
  for (int m = 1; m <= kMotifsBitsMax; ++m) {
    SCOPED_TRACE(m);
    std::vector<std::uint64_t> attendus(std::size_t{1} << m, 0);
    const std::string boucle = bits + bits.substr(0, static_cast<std::size_t>(m - 1));
    for (std::size_t i = 0; i < bits.size(); ++i) {
      attendus[std::stoul(boucle.substr(i, static_cast<std::size_t>(m)), nullptr, 2)] += 1;
    }
    EXPECT_EQ(MotifsBits(paires, m), attendus);
  }
  // One byte repeated: every m-bit pattern of the repetition, nothing else.
  const TPaires constante = Compter(std::vector<std::uint8_t>(1000, 0xAA), 500).PairesCycliques();
  EXPECT_EQ(MotifsBits(constante, 2), (std::vector<std::uint64_t>{0, 4000, 4000, 0}));
  for (const TSerie& s : SeriesBits(constante)) EXPECT_LT(s.P1, 1e-100);
  EXPECT_EQ(
      SerieOctets(constante, Compter(std::vector<std::uint8_t>(1000, 0xAA), 0).Frequences()).P1,
      0.0);
}

// Two-sided Poisson tails, checked against sums of the Poisson terms.
TEST(StructureTest, CountsAgainstTheirExpectation) {
  struct TCas {
    TComptage Comptage;
    double P;
  };
  const TCas cas[] = {
      {{0, 4.0}, 2 * std::exp(-4.0)},   // none where 4 were expected
      {{10, 4.0}, 0.0162644855938681},  // 2 P(X >= 10)
      {{4, 4.0}, 1.0},                  // both tails above one half
      {{0, 0.0}, 1.0},                  // nothing expected, nothing seen
      {{1, 0.0}, 0.0},                  // one seen where none can be
      {{0, 2.3e-4}, 1.0},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Comptage.Compte);
    EXPECT_NEAR(PComptage(c.Comptage), c.P, 1e-12);
  }
  // The serial correlation: its mean gives 1, 1.96 standard deviations 0.05.
  const std::uint64_t n = 1'000'000;
  const double m = static_cast<double>(n);
  const double moyenne = -1 / (m - 1);
  const double ecart = m / ((m - 1) * std::sqrt(m - 2));
  EXPECT_NEAR(PCorrelationSerielle(moyenne, n), 1.0, 1e-12);
  EXPECT_NEAR(PCorrelationSerielle(moyenne - 1.959964 * ecart, n), 0.05, 1e-6);
}

TEST(StructureTest, EqualNeighboursAndRepeatedWordsOfHandMadeStreams) {
  struct TCas {
    std::vector<std::uint8_t> Octets;
    std::uint64_t Voisins;
    std::array<std::uint64_t, 3> Repetes;       // words of 2, 3, 4
    std::array<std::uint64_t, 3> Comparaisons;  // neighbour words
  };
  const TCas cas[] = {
      {{1, 1, 2, 2, 2, 3}, 3, {0, 0, 0}, {2, 1, 0}},
      {{5, 6, 7, 5, 6, 7, 5, 6, 7}, 0, {0, 2, 0}, {3, 2, 1}},
      {{1, 2, 1, 2, 1, 2, 1, 2, 9}, 0, {3, 0, 1}, {3, 2, 1}},
  };
  for (const TCas& c : cas) {
    for (std::size_t coupe = 0; coupe <= c.Octets.size(); ++coupe) {
      SCOPED_TRACE(::testing::Message() << c.Octets.size() << " octets coupés à " << coupe);
      const TCompteurFlux f = Compter(c.Octets, coupe);
      const TComptage voisins = f.VoisinsEgaux();
      EXPECT_EQ(voisins.Compte, c.Voisins);
      EXPECT_DOUBLE_EQ(voisins.Attendu, static_cast<double>(c.Octets.size() - 1) / 256);
      for (int l = kMotsMin; l <= kMotsMax; ++l) {
        const TComptage mots = f.MotsRepetes(l);
        EXPECT_EQ(mots.Compte, c.Repetes[l - 2]) << l;
        EXPECT_DOUBLE_EQ(mots.Attendu,
                         static_cast<double>(c.Comparaisons[l - 2]) * std::pow(256.0, -l))
            << l;
      }
    }
  }
}

TEST(StructureTest, EqualBytesInBlocksAndRepeatedBlocks) {
  const std::vector<std::vector<std::uint8_t>> blocs = {{1, 2},    {1, 2},       {3, 3, 4},
                                                        {3, 3, 4}, {5, 6, 7, 8}, {5, 5, 5, 5}};
  TCompteurBlocs c;
  for (const auto& b : blocs) c.Ajouter(b.data(), b.size());
  EXPECT_EQ(c.Blocs(), 6u);
  const TComptage egales = c.PairesEgales();
  EXPECT_EQ(egales.Compte, 1u + 1u + 6u);
  EXPECT_DOUBLE_EQ(egales.Attendu, (1 + 1 + 3 + 3 + 6 + 6) / 256.0);
  // Blocks 2 and 4 repeat the one before; 5 follows a block of another length.
  const TComptage repetes = c.Repetitions();
  EXPECT_EQ(repetes.Compte, 2u);
  EXPECT_DOUBLE_EQ(repetes.Attendu, 1 / 65536.0 + 1 / 16777216.0 + 1 / 4294967296.0);
}

// A sound stream of the default size cut into blocks of 4, from libsodium's
// generator with a fixed seed (so that the check is the same on every run):
// it passes every test; the same stream with a planted fault fails the tests
// that look for it.
TEST(StructureTest, SoundStreamPassesAndPlantedFaultsAreMarked) {
  ASSERT_GE(sodium_init(), 0);
  std::vector<std::uint8_t> sain(4'000'000);
  unsigned char graine[randombytes_SEEDBYTES] = {38};
  randombytes_buf_deterministic(sain.data(), sain.size(), graine);
  const auto ligne = [](const std::vector<std::uint8_t>& octets) {
    TCompteurFlux flux;
    TCompteurBlocs blocs;
    for (std::size_t i = 0; i < octets.size(); i += 65536) {
      flux.Ajouter(octets.data() + i, std::min<std::size_t>(65536, octets.size() - i));
    }
    for (std::size_t i = 0; i + 4 <= octets.size(); i += 4) blocs.Ajouter(&octets[i], 4);
    return LigneDuFlux(flux, &blocs);
  };
  const auto marques = [](const TLigneStats& l) {
    std::string lettres;
    for (const TResultatTest& t : Tests(l)) {
      if (t.Suspect()) lettres += t.Lettre;
    }
    return lettres;
  };
  const TLigneStats l = ligne(sain);
  EXPECT_EQ(marques(l), "");
  EXPECT_EQ(Tests(l).size(), 13u);  // all but the independence, which needs plain bytes

  // No block repeats a byte: each equal pair inside a block is redrawn.
  std::vector<std::uint8_t> distincts = sain;
  for (std::size_t i = 0; i < distincts.size(); i += 4) {
    for (std::size_t j = 1; j < 4; ++j) {
      for (std::size_t k = 0; k < j; ++k) {
        while (distincts[i + j] == distincts[i + k]) {
          distincts[i + j] = static_cast<std::uint8_t>(distincts[i + j] * 5 + 1);
          k = 0;
        }
      }
    }
  }
  const TLigneStats d = ligne(distincts);
  EXPECT_EQ(d.PairesBloc->Compte, 0u);
  EXPECT_NE(marques(d).find('E'), std::string::npos) << marques(d);
  EXPECT_NE(marques(d).find('V'), std::string::npos) << marques(d);

  // One block in 5000 a copy of the one before, as a uniform stream would do
  // once in 2^32.
  std::vector<std::uint8_t> repetes = sain;
  for (std::size_t i = 4; i < repetes.size(); i += 4 * 5000) {
    std::copy_n(&repetes[i - 4], 4, &repetes[i]);
  }
  EXPECT_EQ(marques(ligne(repetes)), "R4");
}

// The control sees the very plain bytes that the cipher encrypted, and takes
// nothing from the generator: the cipher row is the same with it or without,
// the control the same for the same key, and it is ChaCha20's stream.
TEST(StructureTest, ControlIsChaChaOnTheSamePlainBytes) {
  const auto cle = TCleControle::DeGraine(7);
  for (const TEntree entree : {TEntree::A, TEntree::Aleatoire, TEntree::Croissante}) {
    SCOPED_TRACE(static_cast<int>(entree));
    const TDemandeStats demande{entree, 0, 200'000, nullptr};
    rzq::GenerateurCommun().Ensemencer(5);
    const TLigneStats seule = MesurerStats(demande);
    rzq::GenerateurCommun().Ensemencer(5);
    const TMesureStats avec = MesurerAvecControle(demande, *cle);
    rzq::GenerateurCommun().Ensemencer(5);
    const TMesureStats encore = MesurerAvecControle(demande, *cle);
    EXPECT_EQ(avec.Chiffre.Frequences, seule.Frequences);
    EXPECT_EQ(avec.Chiffre.CorrelationSerielle, seule.CorrelationSerielle);
    EXPECT_EQ(avec.Chiffre.VoisinsEgaux.Compte, seule.VoisinsEgaux.Compte);
    EXPECT_TRUE(avec.Controle.Controle);
    EXPECT_EQ(avec.Controle.OctetsChiffres, 200'000u);
    EXPECT_EQ(encore.Controle.Frequences, avec.Controle.Frequences);
    EXPECT_EQ(encore.Controle.CorrelationSerielle, avec.Controle.CorrelationSerielle);
    EXPECT_FALSE(avec.Controle.PairesBloc);
    EXPECT_FALSE(avec.Controle.Independance);
    rzq::GenerateurCommun().Ensemencer(5);
    const TMesureStats autre = MesurerAvecControle(demande, *TCleControle::DeGraine(8));
    EXPECT_NE(autre.Controle.Frequences, avec.Controle.Frequences);
    if (entree == TEntree::A) {
      // The letter a through ChaCha20 with the key, the nonce zero.
      std::vector<std::uint8_t> flux(200'000, 'a');
      const unsigned char nonce[crypto_stream_chacha20_NONCEBYTES] = {};
      crypto_stream_chacha20_xor(flux.data(), flux.data(), flux.size(), nonce, cle->Octets());
      TFrequences attendues{};
      for (const std::uint8_t o : flux) ++attendues[o];
      EXPECT_EQ(avec.Controle.Frequences, attendues);
    }
  }
}

// The pieces that the tap sees are the plain bytes, byte for byte, that the
// cipher encrypted (the random input's as each block shows them).
TEST(StructureTest, TapSeesEachPlainByteOnce) {
  class TNulle : public rzq::TSortieDirecte {
   protected:
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  } sortie;
  rzq::GenerateurCommun().Ensemencer(9);
  auto chiffre = rzq::TRZQChiffre::PourMethode(0);
  std::vector<std::uint8_t> vus;
  std::vector<std::uint8_t> pieces;
  ChiffrerEntree(
      *chiffre, {TEntree::Aleatoire, 150'000, nullptr}, sortie, nullptr,
      [&vus](std::uint8_t clair, const rzq::TBlocChiffre&) { vus.push_back(clair); },
      [&pieces](const std::uint8_t* o, std::size_t n) { pieces.insert(pieces.end(), o, o + n); });
  EXPECT_EQ(vus.size(), 150'000u);
  EXPECT_EQ(pieces, vus);

  pieces.clear();
  chiffre = rzq::TRZQChiffre::PourMethode(0);
  EXPECT_EQ(ChiffrerEntree(*chiffre, {TEntree::Croissante, 70'000, nullptr}, sortie, nullptr, {},
                           [&pieces](const std::uint8_t* o, std::size_t n) {
                             pieces.insert(pieces.end(), o, o + n);
                           }),
            70'000u);
  ASSERT_EQ(pieces.size(), 70'000u);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    ASSERT_EQ(pieces[i], static_cast<std::uint8_t>((i + 1) & 0xFF)) << i;
  }
}

// The blocks of one method alone are cut from the stream at their one length:
// a block never repeats a byte, on every input.
TEST(StructureTest, BlocksOfOneMethodAreCutAtTheirLength) {
  rzq::GenerateurCommun().Ensemencer(11);
  for (const TEntree entree : {TEntree::A, TEntree::Aleatoire, TEntree::Croissante}) {
    for (int m = 1; m <= 5; ++m) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(entree) << " " << m);
      const TLigneStats l = MesurerStats({entree, m, 100'000, nullptr});
      ASSERT_TRUE(l.PairesBloc);
      EXPECT_EQ(l.PairesBloc->Compte, 0u);
      const double paires[] = {1, 6, 1, 6, 3};
      EXPECT_DOUBLE_EQ(l.PairesBloc->Attendu, paires[m - 1] * 100'000 / 256);
    }
  }
  EXPECT_FALSE(MesurerStats({TEntree::A, 0, 1000, nullptr}).PairesBloc);
  EXPECT_TRUE(MesurerStats({TEntree::Aleatoire, 0, 1000, nullptr}).PairesBloc);
}

}  // namespace
