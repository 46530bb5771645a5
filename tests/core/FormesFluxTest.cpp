// The stream loops' forms agree: whichever form runs, the same cipher stream,
// the same draws, the same state left behind and the same errors.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Aides.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "RZQSuivi.h"

namespace rzq {
namespace {

std::string Aleatoire(std::size_t n, uint32_t graine) {
  std::mt19937 g(graine);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

// One run in one form: an encoder and a decoder in phase from a seed, then
// the plain text encoded and the cipher stream decoded, each in two calls so
// that the state goes back to the grid in between.
struct Passage {
  Passage(EFormeFlux forme, int methode, bool securise, const std::string& clair) {
    const test::FormeImposee imposee(forme);
    GenerateurCommun().Ensemencer(77);
    encodeur = TRZQChiffre::PourMethode(methode);
    decodeur = std::make_unique<TRZQDechiffre>();
    encodeur->ModeSecurise = decodeur->ModeSecurise = securise;
    decodeur->Copier(*encodeur);
    const std::size_t moitie = clair.size() / 2;
    for (const std::string& morceau : {clair.substr(0, moitie), clair.substr(moitie)}) {
      std::istringstream source(morceau);
      std::ostringstream flux;
      encodeur->ChiffrerFlux(source, flux);
      chiffre += flux.str();
    }
    for (int i = 0; i < 8; ++i) suite.push_back(GenerateurCommun().Next());
    const std::size_t coupure = chiffre.size() / 3;
    for (const std::string& morceau : {chiffre.substr(0, coupure), chiffre.substr(coupure)}) {
      std::istringstream source(morceau);
      std::ostringstream flux;
      try {
        decodeur->DechiffrerFlux(source, flux);
      } catch (const Exception& e) {
        erreurs += e.what();  // a cut inside a block, where the two calls meet
      }
      decode += flux.str();
    }
  }
  std::unique_ptr<TRZQChiffre> encodeur;
  std::unique_ptr<TRZQDechiffre> decodeur;
  std::string chiffre, decode, erreurs;
  std::vector<uint32_t> suite;  // the generator's outputs after the encoding
};

TEST(FormesFlux, EveryFormGivesTheSameStreamsDrawsAndState) {
  const std::vector<TFormeFlux> formes = test::FormesDisponibles();
  const std::string clair = Aleatoire(3000, 5);  // about 40 batches of the generator
  for (int methode = 0; methode <= TRZQChiffre::kNbMethodes; ++methode) {
    for (const bool securise : {false, true}) {
      const Passage reference(EFormeFlux::Portable, methode, securise, clair);
      for (const TFormeFlux& forme : formes) {
        SCOPED_TRACE(std::string(forme.Nom) + " form, method " + std::to_string(methode) +
                     (securise ? ", secure" : ""));
        const Passage p(forme.Forme, methode, securise, clair);
        EXPECT_EQ(p.chiffre, reference.chiffre);
        EXPECT_EQ(p.encodeur->ComptesMethodes(), reference.encodeur->ComptesMethodes());
        EXPECT_EQ(p.suite, reference.suite);
        EXPECT_TRUE(p.encodeur->EnPhase(*reference.encodeur));
        EXPECT_EQ(p.decode, reference.decode);
        EXPECT_EQ(p.erreurs, reference.erreurs);
        EXPECT_TRUE(p.decodeur->EnPhase(*reference.decodeur));
      }
    }
  }
}

// What a decoder does with a stream: the bytes it writes, the error it
// raises, and its grid after.
struct Lecture {
  std::string decode, erreur;
};

Lecture Lire(TRZQDechiffre& decodeur, const std::string& chiffre) {
  std::istringstream source(chiffre);
  std::ostringstream flux;
  Lecture l;
  try {
    decodeur.DechiffrerFlux(source, flux);
  } catch (const Exception& e) {
    l.erreur = e.what();
  }
  l.decode = flux.str();
  return l;
}

TEST(FormesFlux, EveryFormReportsTheSameErrors) {
  GenerateurCommun().Ensemencer(78);
  TRZQChiffre encodeur;
  TRZQDechiffre origine;
  origine.Copier(encodeur);
  std::istringstream source(Aleatoire(2000, 6));
  std::ostringstream flux;
  encodeur.ChiffrerFlux(source, flux);
  const std::string chiffre = flux.str();

  std::string altere = chiffre;  // a changed byte: the phase is lost further on
  altere[altere.size() / 2] = static_cast<char>(altere[altere.size() / 2] ^ 0x5A);
  struct Cas {
    const char* nom;
    std::string flux;
    bool grilleEndommagee;  // a stray write into the cells before the call
  };
  const Cas cas[] = {
      {"changed byte", altere, false},
      {"cut inside the last block", chiffre.substr(0, chiffre.size() - 1), false},
      {"damaged grid", chiffre, true},
  };
  for (const Cas& c : cas) {
    std::vector<Lecture> lectures;
    std::vector<std::unique_ptr<TRZQDechiffre>> decodeurs;
    for (const TFormeFlux& forme : test::FormesDisponibles()) {
      const test::FormeImposee imposee(forme.Forme);
      auto d = std::make_unique<TRZQDechiffre>();
      d->Copier(origine);
      d->ModeSecurise = true;
      if (c.grilleEndommagee) d->TEST_EcraserCase(3, d->TEST_Valeur(4));
      lectures.push_back(Lire(*d, c.flux));
      decodeurs.push_back(std::move(d));
    }
    for (std::size_t i = 1; i < lectures.size(); ++i) {
      SCOPED_TRACE(std::string(c.nom) + ", " + test::FormesDisponibles()[i].Nom + " form");
      EXPECT_FALSE(lectures[0].erreur.empty());
      EXPECT_EQ(lectures[i].erreur, lectures[0].erreur);
      EXPECT_EQ(lectures[i].decode, lectures[0].decode);
      EXPECT_TRUE(decodeurs[i]->EnPhase(*decodeurs[0]));
    }
  }
}

// A grid damaged between two batches of one stream call (here by the
// progress hook, the only code that runs inside the call: one entry of the
// index made to name a wrong cell) is handled from that batch on exactly as
// the per-byte methods handle it: the vector form must not go on from a
// soundness it checked earlier.
TEST(FormesFlux, AGridDamagedBetweenBatchesIsHandledAsByteByByte) {
  struct Endommager : TSuivi {
    explicit Endommager(TRZQGrille& g) : Grille(g) {}
    void Avancer(std::uint64_t) override {
      if (!Fait) Grille.TEST_EcraserIndex(Grille.TEST_Valeur(7), 8);
      Fait = true;
    }
    TRZQGrille& Grille;
    bool Fait = false;
  };
  const std::string clair = Aleatoire(150000, 8);  // three batches
  for (const bool securise : {false, true}) {
    std::vector<std::string> chiffres, decodes, erreurs;
    for (const TFormeFlux& forme : test::FormesDisponibles()) {
      const test::FormeImposee imposee(forme.Forme);
      GenerateurCommun().Ensemencer(80);
      TRZQChiffre encodeur, sain;  // sain: the same state, left undamaged
      TRZQDechiffre decodeur;
      sain.Copier(encodeur);
      decodeur.Copier(encodeur);
      encodeur.ModeSecurise = decodeur.ModeSecurise = securise;
      std::string erreur;
      auto lancer = [&](auto action) {
        try {
          action();
        } catch (const Exception& e) {
          erreur += e.what();
        }
      };
      Endommager abimeEncodeur(encodeur), abimeDecodeur(decodeur);
      std::istringstream source(clair), source2(clair);
      std::ostringstream chiffre, chiffreSain, decode;
      lancer([&] { encodeur.ChiffrerFlux(source, chiffre, &abimeEncodeur); });
      sain.ChiffrerFlux(source2, chiffreSain);
      std::istringstream flux(chiffreSain.str());
      lancer([&] { decodeur.DechiffrerFlux(flux, decode, &abimeDecodeur); });
      chiffres.push_back(chiffre.str());
      decodes.push_back(decode.str());
      erreurs.push_back(erreur);
    }
    for (std::size_t i = 1; i < chiffres.size(); ++i) {
      SCOPED_TRACE(std::string(test::FormesDisponibles()[i].Nom) + " form" +
                   (securise ? ", secure" : ""));
      EXPECT_EQ(chiffres[i].size(), chiffres[0].size());
      EXPECT_TRUE(chiffres[i] == chiffres[0]) << "the cipher streams differ";
      EXPECT_EQ(decodes[i].size(), decodes[0].size());
      EXPECT_TRUE(decodes[i] == decodes[0]) << "the decoded bytes differ";
      EXPECT_EQ(erreurs[i], erreurs[0]);
    }
  }
}

// The vector form applies walks composed from the walk table; a table that
// changes, by a test writer or by Copier, must not leave it applying the old
// walks.
TEST(FormesFlux, AChangedWalkTableIsTheOneApplied) {
  for (const TFormeFlux& forme : test::FormesDisponibles()) {
    SCOPED_TRACE(std::string(forme.Nom) + " form");
    const test::FormeImposee imposee(forme.Forme);
    GenerateurCommun().Ensemencer(79);
    TRZQChiffre encodeur, autre;
    TRZQDechiffre decodeur;
    decodeur.Copier(encodeur);
    const std::string clair = Aleatoire(500, 7);
    auto allerRetour = [&] {
      std::istringstream source(clair);
      std::ostringstream chiffre;
      encodeur.ChiffrerFlux(source, chiffre);
      EXPECT_EQ(Lire(decodeur, chiffre.str()).decode, clair);
      EXPECT_TRUE(encodeur.EnPhase(decodeur));
    };
    allerRetour();
    const TPermutation longue = {{0, 3, 0}, {1, 5, 0}, 16};  // row 3 with column 5, crossing
    for (int b = 0; b < 256; ++b) {
      encodeur.TEST_EcrirePermutation(static_cast<uint8_t>(b), longue);
      decodeur.TEST_EcrirePermutation(static_cast<uint8_t>(b), longue);
    }
    allerRetour();
    encodeur.Copier(autre);  // a whole other state, on grids that have run
    decodeur.Copier(autre);
    allerRetour();
  }
}

}  // namespace
}  // namespace rzq
