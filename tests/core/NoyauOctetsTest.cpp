// The kernel's secure check, in the forms that evolve a grid by its composed
// walks: a walk whose two halves disagree (Destination no longer the inverse
// of Source) leaves cells and index that do not match, and the check must
// stop the byte-test pass on that side, or the stream batch, at once, with
// that state written back. The per-byte path cannot reach this (its walks
// are swaps), so the known answers of the self-test do not cover it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "Aides.h"
#include "RZQMethodes.h"
#include "noyau/RZQNoyau.h"

namespace rzq {
namespace {

// A grid of identity cells, index and exchange table whose walks move
// nothing: every block decodes, and no evolution changes anything, unless a
// walk is damaged.
struct TEtatIdentite {
  std::array<uint8_t, 256> Grille = test::Identite();
  std::array<uint8_t, 256> Index = test::Identite();
  std::array<uint8_t, 256> Echange = test::Identite();
  std::array<TPermutation, 256> Permutations{};
  std::vector<TParcoursCompose> Parcours = std::vector<TParcoursCompose>(256);

  TEtatIdentite() {
    for (TParcoursCompose& w : Parcours) {
      std::iota(std::begin(w.Source), std::end(w.Source), uint8_t{0});
      std::iota(std::begin(w.Destination), std::end(w.Destination), uint8_t{0});
    }
  }
  // The walk of plain byte b sends cells 0 and 1 where the other goes, on
  // the index's side only.
  void Endommager(uint8_t b) { std::swap(Parcours[b].Destination[0], Parcours[b].Destination[1]); }
  TEtatNoyau Etat(bool securise) {
    return {Grille.data(),   Index.data(), Echange.data(), Permutations.data(),
            Parcours.data(), nullptr,      securise};
  }
  bool Sain() const { return FormeNoyauEnUsage().Controle(Grille.data(), Index.data()); }
};

class NoyauOctetsTest : public test::ParForme {
 protected:
  void SetUp() override {
    test::ParForme::SetUp();
    if (IsSkipped()) return;
    if (FormeNoyauEnUsage().Parcours != TLectureParcours::Composes) {
      GTEST_SKIP() << "this form evolves a grid by swaps: it has no composed walk to damage";
    }
    GenerateurCommun().Ensemencer(5);
  }

  // The encoder's pass over 50 iterations, then the decoder's pass over
  // those it did whole.
  std::pair<TAvancementOctets, TAvancementOctets> Lancer(TEtatIdentite& chiffre,
                                                         TEtatIdentite& dechiffre, bool securise) {
    const uint8_t numeros[methodes::kNombre] = {0, 1, 2, 3, 4};
    const TFormeNoyau& noyau = FormeNoyauEnUsage();
    TOctetEnSuspens iterations[50];
    TAvancementOctets c, d;
    noyau.ChiffrerOctets(chiffre.Etat(securise), GenerateurCommun(), numeros, Comptes.data(),
                         {TSorteSource::Constante, 'a'}, 50, iterations, c);
    noyau.DechiffrerOctets(dechiffre.Etat(securise), iterations, c.Faites, d);
    return {c, d};
  }
  std::array<uint64_t, methodes::kNombre> Comptes{};
};

TEST_P(NoyauOctetsTest, SecureCheckStopsAtTheSideWhoseGridWentWrong) {
  for (const bool cote : {true, false}) {  // true: the encoder's walk
    SCOPED_TRACE(cote ? "chiffre" : "dechiffre");
    TEtatIdentite chiffre, dechiffre;
    (cote ? chiffre : dechiffre).Endommager('a');
    Comptes = {};
    const auto [c, d] = Lancer(chiffre, dechiffre, true);
    EXPECT_EQ(c.Arret, cote ? TArretOctets::ControleChiffre : TArretOctets::Aucun);
    EXPECT_EQ(c.Faites, cote ? 0u : 50u);
    EXPECT_EQ(d.Arret, cote ? TArretOctets::Aucun : TArretOctets::ControleDechiffre);
    EXPECT_EQ(d.Faites, 0u);
    EXPECT_EQ(std::accumulate(Comptes.begin(), Comptes.end(), uint64_t{0}), cote ? 1u : 50u);
    EXPECT_FALSE((cote ? chiffre : dechiffre).Sain());  // the state that failed, written back
    EXPECT_TRUE((cote ? dechiffre : chiffre).Sain());
  }
}

// The stream kernel's batches stop the same way: at the first byte whose
// walk is damaged, that byte's evolution written back, none of it counted.
TEST_P(NoyauOctetsTest, StreamBatchesStopAtTheFirstUnsoundGrid) {
  const uint8_t numeros[methodes::kNombre] = {0, 1, 2, 3, 4};
  const TFormeNoyau& forme = FormeNoyauEnUsage();
  const std::vector<uint8_t> clair = {'b', 'b', 'a', 'b'};
  std::vector<uint8_t> chiffre(4 * clair.size() + 4), decode(clair.size());
  TEtatIdentite sain, endommage;
  endommage.Endommager('a');
  TAvancementLot avancement;
  EXPECT_FALSE(forme.ChiffrerLot(endommage.Etat(true), GenerateurCommun(), numeros, Comptes.data(),
                                 clair.data(), clair.size(), chiffre.data(), avancement));
  EXPECT_EQ(avancement.Clairs, 2u);
  EXPECT_FALSE(endommage.Sain());

  TEtatIdentite dechiffre;
  dechiffre.Endommager('a');
  ASSERT_TRUE(forme.ChiffrerLot(sain.Etat(true), GenerateurCommun(), numeros, Comptes.data(),
                                clair.data(), clair.size(), chiffre.data(), avancement));
  const std::size_t emis = avancement.Chiffres;
  EXPECT_FALSE(forme.DechiffrerLot(dechiffre.Etat(true), chiffre.data(), emis + 4, decode.data(),
                                   decode.size(), avancement));
  EXPECT_EQ(avancement.Clairs, 2u);
  EXPECT_EQ(decode[0], 'b');
  EXPECT_FALSE(dechiffre.Sain());
}

TEST_P(NoyauOctetsTest, WithoutSecureModeTheDamageGoesUnchecked) {
  TEtatIdentite chiffre, dechiffre;
  chiffre.Endommager('a');
  dechiffre.Endommager('a');
  const auto [c, d] = Lancer(chiffre, dechiffre, false);
  EXPECT_EQ(c.Arret, TArretOctets::Aucun);
  EXPECT_EQ(c.Faites, 50u);
  EXPECT_NE(d.Arret, TArretOctets::ControleDechiffre);
  EXPECT_GT(d.Faites, 0u);
}

RZQ_PAR_FORME(NoyauOctetsTest);

}  // namespace
}  // namespace rzq
