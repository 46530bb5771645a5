/*
 * Checks that the decoder recovers what the encoder wrote and that a refused block leaves its grid
 * alone. A Paire starts both sides from one grid state; coding a byte moves the grids, so the
 * round trips compare the text and also ask EnPhase whether both sides still match. Tests of
 * single refused blocks compare the decoder's cells with a copy taken before the call. The shared
 * generator is seeded or scripted before the draws it has to fix.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"

namespace rzq {
namespace {

using test::TAccesGrille;

// The decoder's messages, as the user reads them.
constexpr const char* kLongueurIncorrecte = "Longueur de la chaine à déchiffrer incorrecte";
constexpr const char* kPhasePerdue =
    "Les grilles ne sont plus en phase ou la méthode utilisée pour le chiffrement est inconnue";
// Comes from DechiffrerFlux for a cut stream and from DechiffrerBloc for a block that needs more
// bytes than it was given.
constexpr const char* kFluxTronque =
    "Le flux chiffré est tronqué ou contient des octets au-delà de son dernier bloc";

using test::Cellules;

// An encoder and a decoder in phase, as the programs make them (methode: 0
// for the five at random, 1 to 5 for one).
struct Paire {
  // The comma expression seeds the shared generator before PourMethode runs, so the same arguments
  // give the same starting state.
  explicit Paire(int methode, bool securise = false, uint32_t graine = 40)
      : chiffre((GenerateurCommun().Ensemencer(graine), TRZQChiffre::PourMethode(methode))),
        encodeur(*chiffre) {
    encodeur.ModeSecurise = decodeur.ModeSecurise = securise;
    decodeur.Copier(encodeur);
  }
  // Must stay declared before encodeur, which is bound to *chiffre during initialization.
  std::unique_ptr<TRZQChiffre> chiffre;
  TRZQChiffre& encodeur;
  TRZQDechiffre decodeur;
};

std::string Aleatoire(std::size_t n, uint32_t graine) {
  std::mt19937 g(graine);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

std::string Chiffrer(TRZQChiffre& encodeur, const std::string& clair) {
  std::istringstream source(clair);
  std::ostringstream chiffre;
  encodeur.ChiffrerFlux(source, chiffre);
  return chiffre.str();
}

TEST(Dechiffre, RoundTripsEveryLengthMethodAndMode) {
  for (int methode = 0; methode <= 5; ++methode) {
    for (bool securise : {false, true}) {
      for (std::size_t n : {0, 1, 2, 3, 7000}) {
        const std::string nom = "method " + std::to_string(methode) + (securise ? " secure" : "") +
                                ", " + std::to_string(n) + " bytes";
        // The sum wraps as unsigned when methode is 0: with n = 3 it is 3 - 7, hence seed
        // 4294967292, which is still repeatable.
        const std::string clair = Aleatoire(n, static_cast<uint32_t>(n + 7 * (methode - 1)));
        {  // whole streams
          Paire p(methode, securise);
          std::istringstream chiffre(Chiffrer(p.encodeur, clair));
          std::ostringstream decode;
          p.decodeur.DechiffrerFlux(chiffre, decode);
          EXPECT_EQ(decode.str(), clair) << nom;
          EXPECT_TRUE(p.encodeur.EnPhase(p.decodeur)) << nom;
        }
        {  // single blocks followed by random bytes, as the self-tests send them
          Paire p(methode, securise);
          TBlocChiffre bloc;
          for (const char c : clair) {
            p.encodeur.ChiffrerOctet(static_cast<uint8_t>(c), bloc);
            // Kept before the padding: a 2-byte block goes in as 4 bytes, and utilise must still
            // come back as 2.
            const std::size_t longueur = bloc.size();
            while (bloc.size() < 4) bloc.push_back(Hasard(256));
            uint8_t utilise = 0;
            ASSERT_EQ(p.decodeur.DechiffrerBloc(bloc, utilise), static_cast<uint8_t>(c)) << nom;
            ASSERT_EQ(utilise, longueur) << nom;
          }
          EXPECT_TRUE(p.encodeur.EnPhase(p.decodeur)) << nom;
        }
      }
    }
  }
}

TEST(Dechiffre, WindowExamplesAtTheEndOfTheStream) {
  // Draws scripted after the pair is made: the slot, then the method's draws.
  struct {
    const char* nom;
    std::vector<uint32_t> tirages;
    std::vector<std::size_t> blocs;
  } const cas[] = {
      {"one 2-byte block", {0, 3, 4}, {2}},
      {"two 2-byte blocks", {0, 3, 4, 2, 1, 0}, {2, 2}},
      {"a 3-byte block then a 4-byte block", {4, 1, 1, 3, 5}, {3, 4}},
      {"a 3-byte block alone", {4, 0}, {3}},
  };
  for (const auto& c : cas) {
    Paire p(0);
    // Scripted only now because making the pair uses the generator too.
    test::Scripter(c.tirages);
    const std::string clair = std::string("xy").substr(0, c.blocs.size());
    const std::string chiffre = Chiffrer(p.encodeur, clair);
    std::size_t total = 0;
    for (std::size_t n : c.blocs) total += n;
    // Confirms that the script led to the intended total. In the third case it is 3 + 4 = 7, so
    // exactly 4 bytes remain after the first block.
    ASSERT_EQ(chiffre.size(), total) << c.nom;
    std::istringstream source(chiffre);
    std::ostringstream decode;
    p.decodeur.DechiffrerFlux(source, decode);
    EXPECT_EQ(decode.str(), clair) << c.nom;
    EXPECT_TRUE(p.encodeur.EnPhase(p.decodeur)) << c.nom;
  }
}

TEST(Dechiffre, BlockErrorsAreBaseExceptionsAndChangeNothing) {
  Paire p(0);
  const auto avant = Cellules(p.decodeur);
  const uint8_t zero = TAccesGrille::Valeur(p.encodeur, 0);
  struct {
    TBlocChiffre bloc;
    const char* message;
  } const cas[] = {
      {{1, 2, 3, 4, 5}, kLongueurIncorrecte},
      {{}, kPhasePerdue},
      {{zero, zero, zero, zero}, kPhasePerdue},
      {{7, 7, 7, 7}, kPhasePerdue},
  };
  for (const auto& c : cas) {
    uint8_t longueur = 42;
    // ERZQException is caught ahead of Exception, otherwise a grid error would pass for the plain
    // one expected here.
    try {
      p.decodeur.DechiffrerBloc(c.bloc, longueur);
      ADD_FAILURE() << "no error for " << c.bloc.size() << " bytes";
    } catch (const ERZQException&) {
      ADD_FAILURE() << "raised as a grid error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(longueur, 42);
    EXPECT_EQ(Cellules(p.decodeur), avant);
  }
}

TEST(Dechiffre, EveryCutInsideABlockAndEveryStrayByteIsATruncation) {
  // Every method's blocks (2, 3 and 4 bytes), cut at every place.
  for (int methode = 0; methode <= 5; ++methode) {
    const std::string nom = "method " + std::to_string(methode);
    Paire p(methode, false, 41);
    const std::string clair = "Chiffre! " + Aleatoire(24, 3);
    // The block boundaries, from the same state byte by byte.
    TRZQChiffre temoin;
    // temoin does the encoding and p.encodeur never runs here, so p.decodeur keeps the starting
    // state that each decoding copies.
    temoin.Copier(p.encodeur);
    std::vector<std::size_t> fins;  // cipher length after each block
    std::string chiffre;
    TBlocChiffre bloc;
    for (const char c : clair) {
      temoin.ChiffrerOctet(static_cast<uint8_t>(c), bloc);
      chiffre.append(bloc.begin(), bloc.end());
      fins.push_back(chiffre.size());
    }

    // Decodes from the starting state each time and returns the error text, empty on success.
    // decode is filled on both paths because the bytes written before an error are checked too.
    auto dechiffrer = [&](const std::string& flux, std::string& decode) {
      TRZQDechiffre d;
      d.Copier(p.decodeur);
      std::istringstream source(flux);
      std::ostringstream sortie;
      try {
        d.DechiffrerFlux(source, sortie);
        decode = sortie.str();
        return std::string();
      } catch (const Exception& erreur) {
        decode = sortie.str();
        return std::string(erreur.what());
      }
    };

    for (std::size_t coupe = 0; coupe <= chiffre.size(); ++coupe) {
      // With blocks ending at 2 and 5, a cut at 4 gives entiers = 1 and fins[0] = 2, so it is
      // inside a block: one byte decoded, then the truncation error. A cut at 5 gives entiers = 2
      // and lands on the boundary. A cut at 0 is an empty stream, with no error.
      std::size_t entiers = 0;  // whole blocks before the cut
      while (entiers < fins.size() && fins[entiers] <= coupe) ++entiers;
      const bool aLaFrontiere = entiers == 0 ? coupe == 0 : fins[entiers - 1] == coupe;
      std::string decode;
      const std::string erreur = dechiffrer(chiffre.substr(0, coupe), decode);
      EXPECT_EQ(decode, clair.substr(0, entiers)) << nom << ", cut at " << coupe;
      EXPECT_EQ(erreur, aLaFrontiere ? "" : kFluxTronque) << nom << ", cut at " << coupe;
    }

    // No block is one byte long, so a lone byte must be refused whatever its value, after the full
    // text has been written.
    for (int parasite = 0; parasite < 256; ++parasite) {
      std::string decode;
      const std::string erreur = dechiffrer(chiffre + static_cast<char>(parasite), decode);
      EXPECT_EQ(decode, clair) << nom << ", stray byte " << parasite;
      EXPECT_EQ(erreur, kFluxTronque) << nom << ", stray byte " << parasite;
    }
  }
}

TEST(Dechiffre, ABlockLongerThanTheBytesGivenIsRefusedBeforeTheGridEvolves) {
  Paire p(0);
  const auto avant = Cellules(p.decodeur);
  // A byte whose cell shares neither row nor column with the zero fill's cell:
  // with the zero fill, it reads as a two-byte block of the first method.
  const TCoordonnees zero = p.decodeur.Coordonnees(0);
  // The search ends before seul wraps: 15 x 15 = 225 of the 256 cells lie outside the row and
  // column of byte 0.
  uint8_t seul = 1;
  while (p.decodeur.Coordonnees(seul).Ligne == zero.Ligne ||
         p.decodeur.Coordonnees(seul).Colonne == zero.Colonne)
    ++seul;
  std::vector<TBlocChiffre> courts = {{seul}};
  // And every shortened first block, of every method: each is refused,
  // whatever it reads as.
  TRZQChiffre temoin;
  TBlocChiffre bloc;
  // Each pass restarts from the same grid while the draws go on, so block lengths can vary. A
  // 4-byte block yields prefixes of 1, 2 and 3 bytes.
  for (int i = 0; i < 200; ++i) {
    temoin.Copier(p.encodeur);
    temoin.ChiffrerOctet(static_cast<uint8_t>(i), bloc);
    for (std::size_t n = 1; n < bloc.size(); ++n)
      courts.emplace_back(bloc.begin(), bloc.begin() + n);
  }
  int tronques = 0;
  for (const TBlocChiffre& court : courts) {
    uint8_t longueur = 42;
    try {
      p.decodeur.DechiffrerBloc(court, longueur);
      ADD_FAILURE() << "a block of " << court.size() << " bytes was decoded";
    } catch (const Exception& e) {
      const std::string message = e.what();
      // A prefix can read as a longer block or as no block at all, hence two accepted messages.
      EXPECT_TRUE(message == kFluxTronque || message == kPhasePerdue) << message;
      tronques += message == kFluxTronque;
      if (&court == &courts.front()) {
        EXPECT_EQ(message, kFluxTronque);
      }
    }
    EXPECT_EQ(longueur, 42);
    ASSERT_EQ(Cellules(p.decodeur), avant);
  }
  // More than the hand-made first entry: at least one real shortened block must be reported as
  // truncated too.
  EXPECT_GT(tronques, 1);
}

}  // namespace
}  // namespace rzq
