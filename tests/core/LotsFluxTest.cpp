// The stream calls' batches whatever the source says it holds: a call's first
// buffer is as long as the source announces (a page at least) and grows to a
// batch when a read fills it, so a source that hands its bytes by small
// pieces gives the same streams and the same progress calls as one that
// holds them all.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "AccesTestCore.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "RZQSuivi.h"
#include "RZQTools.h"

namespace rzq {
namespace {

// Hands its text by pieces of `morceau` bytes: in_avail says one piece.
class TSourceParMorceaux : public std::streambuf {
 public:
  TSourceParMorceaux(std::string texte, std::size_t morceau)
      : Texte(std::move(texte)), Morceau(morceau) {
    underflow();
  }

 protected:
  int_type underflow() override {
    if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (Position == Texte.size()) return traits_type::eof();
    const std::size_t n = std::min(Morceau, Texte.size() - Position);
    char* debut = Texte.data() + Position;
    setg(debut, debut, debut + n);
    Position += n;
    return traits_type::to_int_type(*debut);
  }

 private:
  std::string Texte;
  std::size_t Morceau, Position = 0;
};

struct TJournal : TSuivi {
  void Avancer(std::uint64_t octets) override { Pas.push_back(octets); }
  std::vector<std::uint64_t> Pas;
};

struct Issue {
  std::string Octets;
  std::vector<std::uint64_t> Pas;
};

template <typename TObjet, typename TAppel>
Issue Lancer(TObjet& objet, std::streambuf& source, TAppel appel) {
  std::istream entree(&source);
  std::ostringstream sortie;
  TJournal journal;
  (objet.*appel)(entree, sortie, &journal);
  return {sortie.str(), journal.Pas};
}

TEST(LotsFlux, ASourceInSmallPiecesGivesTheStreamsAndProgressOfOneThatHoldsItAll) {
  GenerateurCommun().Ensemencer(41);
  std::string clair(150'000, '\0');  // over two batches of plain bytes
  for (char& c : clair) c = static_cast<char>(Hasard(256));
  const auto encodeur = std::make_unique<TRZQChiffre>();
  const auto autre = std::make_unique<TRZQChiffre>();
  TRZQDechiffre decodeur, autreDecodeur;
  autre->Copier(*encodeur);
  decodeur.Copier(*encodeur);
  autreDecodeur.Copier(*encodeur);

  for (const std::size_t morceau : {std::size_t{1000}, std::size_t{5000}, std::size_t{70'000}}) {
    SCOPED_TRACE("pieces of " + std::to_string(morceau));
    GenerateurCommun().Ensemencer(42);
    std::stringbuf tout(clair);
    const Issue attendu = Lancer(*encodeur, tout, &TRZQChiffre::ChiffrerFlux);
    GenerateurCommun().Ensemencer(42);
    TSourceParMorceaux parMorceaux(clair, morceau);
    const Issue issue = Lancer(*autre, parMorceaux, &TRZQChiffre::ChiffrerFlux);
    EXPECT_EQ(issue.Octets, attendu.Octets);
    EXPECT_EQ(issue.Pas, attendu.Pas);
    ASSERT_GE(attendu.Pas.size(), 3u);

    std::stringbuf chiffreTout(attendu.Octets);
    const Issue decode = Lancer(decodeur, chiffreTout, &TRZQDechiffre::DechiffrerFlux);
    TSourceParMorceaux chiffreParMorceaux(attendu.Octets, morceau);
    const Issue autreDecode =
        Lancer(autreDecodeur, chiffreParMorceaux, &TRZQDechiffre::DechiffrerFlux);
    EXPECT_EQ(decode.Octets, clair);
    EXPECT_EQ(autreDecode.Octets, clair);
    EXPECT_EQ(autreDecode.Pas, decode.Pas);
    EXPECT_TRUE(autreDecodeur.EnPhase(decodeur));
  }
}

// A decoder keeps its buffers from one call to the next: a short call after
// a long one gives what a fresh decoder gives, and every call leaves the
// buffers wiped, a failing one included.
TEST(LotsFlux, ADecodersBuffersKeptBetweenCallsChangeNothingAndAreWipedAfterEach) {
  GenerateurCommun().Ensemencer(43);
  const auto encodeur = std::make_unique<TRZQChiffre>();
  TRZQDechiffre decodeur, neuf;
  decodeur.Copier(*encodeur);
  for (const std::size_t taille : {std::size_t{150'000}, std::size_t{10}, std::size_t{5000}}) {
    SCOPED_TRACE("a call of " + std::to_string(taille) + " bytes");
    std::string clair(taille, '\0');
    for (char& c : clair) c = static_cast<char>(Hasard(256));
    std::stringbuf source(clair);
    const Issue chiffre = Lancer(*encodeur, source, &TRZQChiffre::ChiffrerFlux);
    neuf.Copier(decodeur);
    std::stringbuf chiffres(chiffre.Octets);
    EXPECT_EQ(Lancer(decodeur, chiffres, &TRZQDechiffre::DechiffrerFlux).Octets, clair);
    EXPECT_TRUE(TAccesTest<TRZQDechiffre>::LotsEffaces(decodeur));
    std::stringbuf chiffresNeufs(chiffre.Octets);
    EXPECT_EQ(Lancer(neuf, chiffresNeufs, &TRZQDechiffre::DechiffrerFlux).Octets, clair);
    EXPECT_TRUE(decodeur.EnPhase(neuf));
  }
  // A cut stream: the call raises after writing what it decoded.
  std::stringbuf source(std::string(100, 'a'));
  const Issue chiffre = Lancer(*encodeur, source, &TRZQChiffre::ChiffrerFlux);
  std::stringbuf coupe(chiffre.Octets.substr(0, chiffre.Octets.size() - 1));
  EXPECT_THROW(Lancer(decodeur, coupe, &TRZQDechiffre::DechiffrerFlux), Exception);
  EXPECT_TRUE(TAccesTest<TRZQDechiffre>::LotsEffaces(decodeur));
}

}  // namespace
}  // namespace rzq
