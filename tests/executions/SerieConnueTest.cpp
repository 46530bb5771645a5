// Known answers of seeded runs, in every form of the kernel: the whole log,
// the state of both grids where each series ends, and the generator's next
// outputs after the run pin every draw of the byte tests (the plain byte's,
// the encoder's, the fill bytes'), every evolution and every verdict. The
// faults injected reach each way a byte test can end: a wrong byte, a wrong
// length, a window no method fits, a failed secure check on either side, and
// grids the kernel cannot run on.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AccesTestCore.h"
#include "Aides.h"
#include "Journal.h"
#include "RZQSelfTestRun.h"

namespace rzq {
namespace {

using test::Masquer;
using test::TAccesGrille;
using test::TLignes;

using TFaute = std::function<void(TRZQChiffre&, TRZQDechiffre&)>;

struct TCasConnu {
  const char* Nom;
  uint32_t Graine;
  int Methode;
  bool Securise;
  int32_t Series;
  uint32_t Iterations;
  TEtapeSerie Etape;  // where the fault is injected, in the last series
  TFaute Faute;       // none: every series passes
  const char* Fin;    // the line that ends the last test, or the error raised
  uint64_t Empreinte;
};

// FNV-1a, 64 bits.
struct TEmpreinte {
  uint64_t Valeur = 14695981039346656037u;
  void Ajouter(uint8_t octet) {
    Valeur ^= octet;
    Valeur *= 1099511628211u;
  }
  void Ajouter(uint64_t mot) {
    for (int k = 0; k < 8; ++k) Ajouter(static_cast<uint8_t>(mot >> (8 * k)));
  }
  void Ajouter(const std::string& texte) {
    for (const char c : texte) Ajouter(static_cast<uint8_t>(c));
    Ajouter(uint8_t{0});
  }
};

constexpr const char* kOctet2 =
    "Test 2: ECHEC, le dernier caractère n'a pas été correctement déchiffré";
constexpr const char* kOctet3 =
    "Test 3: ECHEC, le dernier caractère n'a pas été correctement déchiffré";

// Faults injected into a series.
void EchangeDecodeur(TRZQChiffre&, TRZQDechiffre& d, uint8_t x) {
  TAccesGrille::EcrireEchange(d, x,
                              static_cast<uint8_t>(TAccesGrille::TableEchange(d).Valeur(x) ^ 1));
}
void ParcoursDecodeur(TRZQChiffre&, TRZQDechiffre& d, uint8_t x) {
  TAccesGrille::EcrirePermutation(
      d, x, TAccesGrille::TablePermutations(d).Lire(static_cast<uint8_t>(x + 1)));
}
// The decoder's cells as the encoder's with cells 0 and 1 exchanged: sound,
// out of phase.
void GrilleDecodeur(TRZQChiffre& c, TRZQDechiffre& d) {
  auto cellules = test::Cellules(c);
  std::swap(cellules[0], cellules[1]);
  TAccesGrille::DefinirGrille(d, cellules);
}
// The decoder's cells as the encoder's with values x and y exchanged: every
// block is recognised, and x decodes as y.
void ValeursDecodeur(TRZQChiffre& c, TRZQDechiffre& d, uint8_t x, uint8_t y) {
  auto cellules = test::Cellules(c);
  std::swap(cellules[c.Position(x)], cellules[c.Position(y)]);
  TAccesGrille::DefinirGrille(d, cellules);
}
void CaseChiffreur(TRZQChiffre& c, TRZQDechiffre&) {
  TAccesGrille::EcrireCase(c, c.Position(0), 1);
}
void IndexDecodeur(TRZQChiffre&, TRZQDechiffre& d) {
  TAccesGrille::EcraserIndex(d, 7, static_cast<uint8_t>(d.Position(7) ^ 1));
}

class SerieConnueTest : public test::ParForme {};

TEST_P(SerieConnueTest, LogStateAndNextDrawsAreKnown) {
  for (const TCasConnu& c : std::vector<TCasConnu>{
           {"TousLesModes",
            20240601,
            0,
            true,
            2,
            3000,
            TEtapeSerie::AvantTest1,
            {},
            nullptr,
            0xaa47a50b1a4d9668u},
           {"Methode1",
            7,
            1,
            false,
            1,
            1500,
            TEtapeSerie::AvantTest1,
            {},
            nullptr,
            0xdafd989f1c4fec8eu},
           {"Methode2",
            8,
            2,
            true,
            1,
            1500,
            TEtapeSerie::AvantTest1,
            {},
            nullptr,
            0x8dacae00169c2f39u},
           {"Methode3",
            9,
            3,
            false,
            1,
            1500,
            TEtapeSerie::AvantTest1,
            {},
            nullptr,
            0xaec161558ac4a654u},
           {"Methode4",
            10,
            4,
            true,
            1,
            1500,
            TEtapeSerie::AvantTest1,
            {},
            nullptr,
            0xb6c29b0184150f7au},
           {"Methode5",
            11,
            5,
            false,
            1,
            1500,
            TEtapeSerie::AvantTest1,
            {},
            nullptr,
            0x659300dc6b60fb18u},
           {"MauvaisOctet", 1, 0, true, 1, 3000, TEtapeSerie::AvantTest2,
            [](TRZQChiffre&c, TRZQDechiffre&d) { EchangeDecodeur(c, d, 37); }, kOctet2,
            0x160a086805cb1c7cu},
           {"AucuneMethode", 3, 0, false, 1, 3000, TEtapeSerie::AvantTest2,
            [](TRZQChiffre&c, TRZQDechiffre&d) { EchangeDecodeur(c, d, 111); }, kMessagePhasePerdue,
            0x420b239802722650u},
           {"HorsPhase", 101, 0, true, 1, 3000, TEtapeSerie::AvantTest1,
            [](TRZQChiffre&c, TRZQDechiffre&d) { ParcoursDecodeur(c, d, 53); },
            "Test 1: ECHEC, les grilles ne sont plus en phase", 0x164fe2121fbfe2eau},
           {"MauvaisOctetTest3", 102, 0, false, 1, 3000, TEtapeSerie::AvantTest3,
            [](TRZQChiffre&c, TRZQDechiffre&d) { ParcoursDecodeur(c, d, 106); }, kOctet3,
            0xe26e32cb976e6f93u},
           {"MauvaiseLongueur", 254, 2, false, 1, 3000, TEtapeSerie::AvantTest3,
            [](TRZQChiffre&c, TRZQDechiffre&d) { ParcoursDecodeur(c, d, 182); },
            "Test 3: ECHEC, le caractère n'a pas été décodé avec la bonne méthode 2 octets ont été "
            "utilisés au lieu de 4",
            0x37362d59f29dfcadu},
           {"GrilleDecodeur", 12, 0, true, 1, 3000, TEtapeSerie::AvantTest3, GrilleDecodeur,
            kOctet3, 0x407fb11df19fb1e7u},
           {"CaseChiffreurSecurise", 13, 0, true, 1, 3000, TEtapeSerie::AvantTest2, CaseChiffreur,
            "La grille n'est plus valide\r\n\r\nManquent = 00\r\nDoublons = 01",
            0x5d7c62b88a3c767au},
           {"CaseChiffreur", 13, 0, false, 1, 3000, TEtapeSerie::AvantTest2, CaseChiffreur,
            kMessagePhasePerdue, 0xf783b426adda322u},
           {"IndexDecodeurSecurise", 14, 0, true, 1, 3000, TEtapeSerie::AvantTest1, IndexDecodeur,
            kMessageIndexFaux, 0x7327ed28f9492214u},
           {"IndexDecodeur", 14, 0, false, 1, 3000, TEtapeSerie::AvantTest1, IndexDecodeur, nullptr,
            0x21346ce719e8953au},
           {"FluxDifferents", 71, 0, false, 1, 41, TEtapeSerie::AvantTest4,
            [](TRZQChiffre&c, TRZQDechiffre&d) { ValeursDecodeur(c, d, 67, 68); },
            "Test 3: ECHEC, les flux ne sont pas identiques à la position 30/30",
            0x35c1a2c299d3717du},
       }) {
    SCOPED_TRACE(c.Nom);
    GenerateurCommun().Ensemencer(c.Graine);
    TLignes lignes;
    TEmpreinte empreinte;
    const TRZQChiffre* chiffre = nullptr;
    const TRZQDechiffre* dechiffre = nullptr;
    int32_t serie = 0;
    TSeriesAutotest autotest({[&] { return c.Series; }, [&] { return c.Methode; },
                              [&] { return c.Securise; }, [&] { return c.Iterations; }},
                             [&](const std::string& ligne) {
                               lignes.push_back(Masquer(ligne));
                               empreinte.Ajouter(lignes.back());
                               // Where a series ends, both grids still live.
                               if (lignes.back() == "Terminé en #ms - Libération des objets") {
                                 for (const uint8_t v : test::Cellules(*chiffre))
                                   empreinte.Ajouter(v);
                                 for (const uint8_t v : test::Cellules(*dechiffre))
                                   empreinte.Ajouter(v);
                                 for (const uint64_t n : chiffre->ComptesMethodes())
                                   empreinte.Ajouter(n);
                               }
                             });
    autotest.TEST_Injection = [&](TEtapeSerie etape, TRZQChiffre& ch, TRZQDechiffre& de) {
      chiffre = &ch;
      dechiffre = &de;
      if (etape == TEtapeSerie::MiseEnPhase) ++serie;
      if (c.Faute && serie == c.Series && etape == c.Etape) c.Faute(ch, de);
    };
    std::string fin;
    try {
      autotest.Lancer();
    } catch (const Exception& e) {
      fin = e.what();
    }
    for (int k = 0; k < 4; ++k) empreinte.Ajouter(uint64_t{GenerateurCommun().Next()});
    if (fin.empty()) {
      for (const std::string& l : lignes) {
        if (l.rfind("Test ", 0) == 0) fin = l;  // the last verdict
      }
    }
    EXPECT_EQ(fin, c.Fin != nullptr ? c.Fin : "Test 3: OK, les grilles sont en phase");
    EXPECT_EQ(empreinte.Valeur, c.Empreinte) << ::testing::PrintToString(lignes);
  }
}

// A failure in the stream test, then a further run on the same generator. The
// failing test still makes every draw of its encoder, to the end of its
// source, whatever the decoder does meanwhile; the error it leaves with is the
// encoder's when both sides fail. The further run's log and the generator's
// next outputs pin those draws.
struct TCasFluxEchoue {
  const char* Nom;
  uint32_t Graine;
  bool Securise;
  TFaute Faute;        // injected before the stream test of the first run
  const char* Erreur;  // what the first run leaves with
  uint64_t Empreinte;
};

TEST_P(SerieConnueTest, StreamTestFailureThenFurtherRunAreKnown) {
  for (const TCasFluxEchoue& c : std::vector<TCasFluxEchoue>{
           {"DecodeurSansMethode", 31, false,
            [](TRZQChiffre&ch, TRZQDechiffre&de) { EchangeDecodeur(ch, de, 111); },
            kMessagePhasePerdue, 0x2c96beb2b03ede21u},
           {"DecodeurSecurise", 32, true, IndexDecodeur, kMessageIndexFaux, 0xe2b1dc3582c92a5fu},
           {"ChiffreurSecurise", 33, true, CaseChiffreur,
            "La grille n'est plus valide\r\n\r\nManquent = 00\r\nDoublons = 01",
            0x54d9a38418d5f78cu},
           // The encoder fails at the first 0 of its source.
           {"Chiffreur", 34, false, CaseChiffreur, "La valeur cherchée n'est pas dans la grille",
            0x714649b34109138bu},
       }) {
    SCOPED_TRACE(c.Nom);
    GenerateurCommun().Ensemencer(c.Graine);
    TLignes lignes;
    TEmpreinte empreinte;
    bool fauteInjectee = false;
    TSeriesAutotest autotest({[] { return 1; }, [] { return 0; }, [&] { return c.Securise; },
                              [] { return uint32_t{150000}; }},
                             [&](const std::string& ligne) {
                               lignes.push_back(Masquer(ligne));
                               empreinte.Ajouter(lignes.back());
                             });
    autotest.TEST_Injection = [&](TEtapeSerie etape, TRZQChiffre& ch, TRZQDechiffre& de) {
      if (etape != TEtapeSerie::AvantTest4 || fauteInjectee) return;
      fauteInjectee = true;
      c.Faute(ch, de);
    };
    std::string erreur;
    try {
      autotest.Lancer();
    } catch (const Exception& e) {
      erreur = e.what();
    }
    EXPECT_EQ(erreur, c.Erreur);
    EXPECT_TRUE(autotest.Lancer().ToutReussi());
    for (int k = 0; k < 4; ++k) empreinte.Ajouter(uint64_t{GenerateurCommun().Next()});
    EXPECT_EQ(empreinte.Valeur, c.Empreinte) << ::testing::PrintToString(lignes);
  }
}

RZQ_PAR_FORME_COMPILEE(SerieConnueTest);

}  // namespace
}  // namespace rzq
