// The self-test's byte loop with its decoder's pass on a second thread: however
// the iterations are cut into lots and whichever thread runs ahead, the loop
// ends where the passes one after the other end, with the same iterations
// done, the same iteration handed back, the same counts, both grids in the
// same state and the generator at the same draw. A fault in the decoder makes
// it stop deep inside a lot, after the encoder ran lots ahead of it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQBoucleOctets.h"

namespace rzq {
namespace {

using test::TAccesGrille;
using TFaute = std::function<void(TRZQChiffre&, TRZQDechiffre&)>;

struct TCas {
  const char* Nom;
  TSourceOctets Source;
  bool Securise;
  TFaute Faute;
};

// Everything a loop leaves behind.
struct TFin {
  uint32_t Faites = 0;
  uint64_t Rapportees = 0;  // the iterations the lots reported
  std::string Erreur;
  std::array<uint8_t, 6> Suspens{};
  std::array<uint8_t, 256> CellulesChiffre{}, CellulesDechiffre{};
  std::array<uint64_t, 5> Comptes{};
  std::array<uint32_t, 4> Suivantes{};  // the generator's next outputs
  bool operator==(const TFin&) const = default;
};

TFin Lancer(const TCas& cas, TReglageBoucle reglage) {
  GenerateurCommun().Ensemencer(77);
  TRZQChiffre chiffre;
  TRZQDechiffre dechiffre;
  dechiffre.Copier(chiffre);
  chiffre.ModeSecurise = dechiffre.ModeSecurise = cas.Securise;
  if (cas.Faute) cas.Faute(chiffre, dechiffre);
  TFin fin;
  TOctetEnSuspens suspens{};
  try {
    fin.Faites = TBoucleOctets::Executer(
        chiffre, dechiffre, cas.Source, 3000, suspens,
        [&fin](uint32_t faites) { fin.Rapportees += faites; }, reglage);
  } catch (const std::exception& e) {
    fin.Erreur = e.what();
  }
  fin.Suspens = {suspens.Clair,      suspens.Emis,       suspens.Fenetre[0],
                 suspens.Fenetre[1], suspens.Fenetre[2], suspens.Fenetre[3]};
  fin.CellulesChiffre = test::Cellules(chiffre);
  fin.CellulesDechiffre = test::Cellules(dechiffre);
  std::copy(chiffre.ComptesMethodes().begin(), chiffre.ComptesMethodes().end(),
            fin.Comptes.begin());
  for (uint32_t& s : fin.Suivantes) s = GenerateurCommun().Next();
  return fin;
}

// The decoder's cells with the cells of values x and y exchanged: sound, and
// x decodes as y.
TFaute Valeurs(uint8_t x, uint8_t y) {
  return [x, y](TRZQChiffre& c, TRZQDechiffre& d) {
    auto cellules = test::Cellules(c);
    std::swap(cellules[c.Position(x)], cellules[c.Position(y)]);
    TAccesGrille::DefinirGrille(d, cellules);
  };
}

class BoucleOctetsTest : public test::ParForme {};

TEST_P(BoucleOctetsTest, EndsAsThePassesOneAfterTheOtherWhateverTheLotsAndThreads) {
  const std::vector<TCas> cas = {
      {"TousPassent", {TSorteSource::Tiree, 0}, true, {}},
      // Iteration 207 encodes 208: inside the 30th lot of 7.
      {"OctetFauxCroissant", {TSorteSource::Croissante, 1}, false, Valeurs(208, 9)},
      {"OctetFauxTire", {TSorteSource::Tiree, 0}, true, Valeurs(17, 18)},
      {"EchangeDuDecodeur",
       {TSorteSource::Tiree, 0},
       false,
       [](TRZQChiffre&, TRZQDechiffre& d) {
         TAccesGrille::EcrireEchange(
             d, 40, static_cast<uint8_t>(TAccesGrille::TableEchange(d).Valeur(40) ^ 1));
       }},
      {"GrilleDuCodeurInvalide",
       {TSorteSource::Constante, 'a'},
       true,
       [](TRZQChiffre& c, TRZQDechiffre&) {
         TAccesGrille::EcraserCase(c, 3, TAccesGrille::Valeur(c, 4));
       }},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    const TFin attendue = Lancer(c, {.Lot = 3000, .DeuxFils = false});
    EXPECT_EQ(attendue.Rapportees, attendue.Faites);
    for (const TReglageBoucle reglage :
         {TReglageBoucle{.Lot = 7, .DeuxFils = false}, TReglageBoucle{.Lot = 1, .DeuxFils = true},
          TReglageBoucle{.Lot = 7, .DeuxFils = true},
          TReglageBoucle{.Lot = 1024, .DeuxFils = true}}) {
      SCOPED_TRACE(testing::Message()
                   << "lot " << reglage.Lot << (reglage.DeuxFils ? ", deux" : ", un") << " fil(s)");
      EXPECT_EQ(Lancer(c, reglage), attendue);
    }
  }
}

TEST_P(BoucleOctetsTest, AnErrorAfterALotEndsBothPassesAndPassesOn) {
  for (const bool deuxFils : {false, true}) {
    GenerateurCommun().Ensemencer(78);
    TRZQChiffre chiffre;
    TRZQDechiffre dechiffre;
    dechiffre.Copier(chiffre);
    TOctetEnSuspens suspens;
    int lots = 0;
    EXPECT_THROW(
        TBoucleOctets::Executer(chiffre, dechiffre, {TSorteSource::Tiree, 0}, 1000000, suspens,
                                [&lots](uint32_t) {
                                  if (++lots == 3) throw Exception("arrêt");
                                },
                                {.Lot = 16, .DeuxFils = deuxFils}),
        Exception);
    EXPECT_EQ(lots, 3);
  }
}

RZQ_PAR_FORME(BoucleOctetsTest);

}  // namespace
}  // namespace rzq
