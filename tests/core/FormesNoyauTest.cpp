// Every form of the stream kernel does what the per-byte methods do: the same
// cipher stream, the same draws, the same state left behind and the same
// errors. Each suite runs once per compiled form, against the per-byte
// encoder (ChiffrerOctet) and decoder (DechiffrerBloc), which no form runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "RZQSuivi.h"

namespace rzq {
namespace {

using test::TAccesGrille;
using FormesNoyau = test::ParForme;

std::string Aleatoire(std::size_t n, uint32_t graine) {
  std::mt19937 g(graine);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

// What a run left: the bytes written, the error raised.
struct Issue {
  std::string octets, erreur;
};

// The per-byte encoder over plain, as a stream call would run it; apres(i)
// runs before byte i.
template <typename TApres>
Issue ChiffrerOctetParOctet(TRZQChiffre& encodeur, const std::string& clair, TApres apres,
                            std::vector<std::size_t>* fins = nullptr) {
  Issue issue;
  TBlocChiffre bloc;
  try {
    for (std::size_t i = 0; i < clair.size(); ++i) {
      apres(i);
      encodeur.ChiffrerOctet(static_cast<uint8_t>(clair[i]), bloc);
      issue.octets.append(bloc.begin(), bloc.end());
      if (fins != nullptr) fins->push_back(issue.octets.size());
    }
  } catch (const Exception& e) {
    issue.erreur = e.what();
  }
  return issue;
}

// The per-byte decoder over a stream: a window of up to 4 bytes, zero-filled
// at the end, where a last window that no block fits is a cut stream.
template <typename TApres>
Issue DechiffrerOctetParOctet(TRZQDechiffre& decodeur, const std::string& chiffre, TApres apres) {
  Issue issue;
  const auto* octets = reinterpret_cast<const uint8_t*>(chiffre.data());
  std::size_t lus = 0;
  try {
    while (lus < chiffre.size()) {
      apres(issue.octets.size());
      const std::size_t n = std::min<std::size_t>(4, chiffre.size() - lus);
      uint8_t longueur = 0;
      try {
        issue.octets += static_cast<char>(
            decodeur.DechiffrerBloc(std::span<const uint8_t>(octets + lus, n), longueur));
      } catch (const ERZQException&) {
        throw;
      } catch (const Exception&) {
        if (n < 4) throw Exception(kMessageFluxTronque);
        throw;
      }
      lus += longueur;
    }
  } catch (const Exception& e) {
    issue.erreur = e.what();
  }
  return issue;
}

const auto kRien = [](std::size_t) {};

// One stream call of either side on octets: what it wrote, and its error.
template <typename TCote>
Issue Flux(TCote& cote, void (TCote::*appel)(std::istream&, std::ostream&, TSuivi*),
           const std::string& octets, TSuivi* suivi) {
  std::istringstream source(octets);
  std::ostringstream flux;
  Issue issue;
  try {
    (cote.*appel)(source, flux, suivi);
  } catch (const Exception& e) {
    issue.erreur = e.what();
  }
  issue.octets = flux.str();
  return issue;
}

Issue ChiffrerFlux(TRZQChiffre& encodeur, const std::string& clair, TSuivi* suivi = nullptr) {
  return Flux(encodeur, &TRZQChiffre::ChiffrerFlux, clair, suivi);
}

Issue DechiffrerFlux(TRZQDechiffre& decodeur, const std::string& chiffre, TSuivi* suivi = nullptr) {
  return Flux(decodeur, &TRZQDechiffre::DechiffrerFlux, chiffre, suivi);
}

// Each method set-up and mode, the plain text long enough for about 40
// batches of the generator and encoded in two stream calls, the cipher
// stream decoded in two calls that meet at a block's end, so that the state
// goes back to the grid in between.
TEST_P(FormesNoyau, StreamsDrawsAndStateAreThoseOfThePerByteMethods) {
  const std::string clair = Aleatoire(3000, 5);
  for (int methode = 0; methode <= TRZQChiffre::kNbMethodes; ++methode) {
    for (const bool securise : {false, true}) {
      SCOPED_TRACE("method " + std::to_string(methode) + (securise ? ", secure" : ""));
      GenerateurCommun().Ensemencer(77);
      const auto reference = TRZQChiffre::PourMethode(methode);
      GenerateurCommun().Ensemencer(77);
      const auto encodeur = TRZQChiffre::PourMethode(methode);
      TRZQDechiffre decodeur, decodeurReference;
      decodeur.Copier(*encodeur);
      decodeurReference.Copier(*encodeur);
      reference->ModeSecurise = encodeur->ModeSecurise = securise;
      decodeur.ModeSecurise = decodeurReference.ModeSecurise = securise;

      const uint64_t graine = GenerateurCommun().Next();
      GenerateurCommun().Ensemencer(static_cast<uint32_t>(graine));
      std::vector<std::size_t> fins;
      const Issue attendu = ChiffrerOctetParOctet(*reference, clair, kRien, &fins);
      std::array<uint32_t, 8> suiteAttendue;
      for (uint32_t& s : suiteAttendue) s = GenerateurCommun().Next();

      GenerateurCommun().Ensemencer(static_cast<uint32_t>(graine));
      const std::size_t moitie = clair.size() / 2;
      Issue obtenu = ChiffrerFlux(*encodeur, clair.substr(0, moitie));
      obtenu.octets += ChiffrerFlux(*encodeur, clair.substr(moitie)).octets;
      std::array<uint32_t, 8> suite;
      for (uint32_t& s : suite) s = GenerateurCommun().Next();

      ASSERT_EQ(attendu.erreur, "");
      EXPECT_EQ(obtenu.octets, attendu.octets);
      EXPECT_EQ(encodeur->ComptesMethodes(), reference->ComptesMethodes());
      EXPECT_EQ(suite, suiteAttendue);
      EXPECT_TRUE(encodeur->EnPhase(*reference));

      const std::size_t coupure = fins[fins.size() / 3];
      std::string decode = DechiffrerFlux(decodeur, attendu.octets.substr(0, coupure)).octets;
      decode += DechiffrerFlux(decodeur, attendu.octets.substr(coupure)).octets;
      const Issue decodeAttendu = DechiffrerOctetParOctet(decodeurReference, attendu.octets, kRien);
      EXPECT_EQ(decodeAttendu.octets, clair);
      EXPECT_EQ(decode, clair);
      EXPECT_TRUE(decodeur.EnPhase(decodeurReference));
      EXPECT_TRUE(decodeur.EnPhase(*reference));
    }
  }
}

// Streams that do not decode, read by a decoder in secure mode: the bytes
// written before the error, the error itself and the grid afterwards.
TEST_P(FormesNoyau, ErrorsAreThoseOfThePerByteDecoder) {
  GenerateurCommun().Ensemencer(78);
  TRZQChiffre encodeur;
  TRZQDechiffre origine;
  origine.Copier(encodeur);
  const std::string chiffre = ChiffrerFlux(encodeur, Aleatoire(2000, 6)).octets;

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
      {"stray bytes after the last block", chiffre + std::string(3, '\x01'), false},
      {"damaged grid", chiffre, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TRZQDechiffre d, reference;
    d.Copier(origine);
    reference.Copier(origine);
    d.ModeSecurise = reference.ModeSecurise = true;
    if (c.grilleEndommagee) {
      TAccesGrille::EcraserCase(d, 3, TAccesGrille::Valeur(d, 4));
      TAccesGrille::EcraserCase(reference, 3, TAccesGrille::Valeur(reference, 4));
    }
    const Issue attendu = DechiffrerOctetParOctet(reference, c.flux, kRien);
    const Issue obtenu = DechiffrerFlux(d, c.flux);
    EXPECT_NE(attendu.erreur, "");
    EXPECT_EQ(obtenu.erreur, attendu.erreur);
    EXPECT_EQ(obtenu.octets, attendu.octets);
    EXPECT_TRUE(d.EnPhase(reference));
  }
}

// A grid damaged between two batches of one stream call (here by the
// progress hook, the only code that runs inside the call: one entry of the
// index made to name a wrong cell) is handled from that batch on exactly as
// the per-byte methods handle it: a form must not go on from a soundness
// checked earlier.
TEST_P(FormesNoyau, AGridDamagedBetweenBatchesIsHandledAsByteByByte) {
  constexpr std::size_t kLot = 64 * 1024;  // the stream loops' batch of plain bytes
  auto endommager = [](TRZQGrille& g) {
    TAccesGrille::EcraserIndex(g, TAccesGrille::Valeur(g, 7), 8);
  };
  struct Endommager : TSuivi {
    explicit Endommager(TRZQGrille& g, void (*action)(TRZQGrille&)) : Grille(g), Action(action) {}
    void Avancer(std::uint64_t) override {
      if (!Fait) Action(Grille);
      Fait = true;
    }
    TRZQGrille& Grille;
    void (*Action)(TRZQGrille&);
    bool Fait = false;
  };
  const std::string clair = Aleatoire(150000, 8);  // three batches
  for (const bool securise : {false, true}) {
    SCOPED_TRACE(securise ? "secure" : "plain");
    GenerateurCommun().Ensemencer(80);
    TRZQChiffre encodeur, reference, sain;  // sain: the same state, left undamaged
    TRZQDechiffre decodeur, decodeurReference;
    reference.Copier(encodeur);
    sain.Copier(encodeur);
    decodeur.Copier(encodeur);
    decodeurReference.Copier(encodeur);
    encodeur.ModeSecurise = reference.ModeSecurise = securise;
    decodeur.ModeSecurise = decodeurReference.ModeSecurise = securise;

    const uint32_t graine = GenerateurCommun().Next();
    GenerateurCommun().Ensemencer(graine);
    const Issue attendu = ChiffrerOctetParOctet(reference, clair, [&](std::size_t i) {
      if (i == kLot) endommager(reference);
    });
    GenerateurCommun().Ensemencer(graine);
    Endommager abimeEncodeur(encodeur, endommager);
    const Issue obtenu = ChiffrerFlux(encodeur, clair, &abimeEncodeur);
    EXPECT_EQ(obtenu.erreur, attendu.erreur);
    EXPECT_EQ(obtenu.octets.size(), attendu.octets.size());
    EXPECT_TRUE(obtenu.octets == attendu.octets) << "the cipher streams differ";

    const std::string chiffreSain = ChiffrerFlux(sain, clair).octets;
    const Issue decodeAttendu =
        DechiffrerOctetParOctet(decodeurReference, chiffreSain, [&](std::size_t decodes) {
          if (decodes == kLot) endommager(decodeurReference);
        });
    Endommager abimeDecodeur(decodeur, endommager);
    const Issue decode = DechiffrerFlux(decodeur, chiffreSain, &abimeDecodeur);
    EXPECT_EQ(decode.erreur, decodeAttendu.erreur);
    EXPECT_EQ(decode.octets.size(), decodeAttendu.octets.size());
    EXPECT_TRUE(decode.octets == decodeAttendu.octets) << "the decoded bytes differ";
  }
}

// A form that applies walks composed from the walk table must not go on
// applying the old walks when the table changes, by a test writer or by
// Copier.
TEST_P(FormesNoyau, AChangedWalkTableIsTheOneApplied) {
  GenerateurCommun().Ensemencer(79);
  TRZQChiffre encodeur, autre;
  TRZQDechiffre decodeur;
  decodeur.Copier(encodeur);
  const std::string clair = Aleatoire(500, 7);
  auto allerRetour = [&] {
    TRZQDechiffre reference;
    reference.Copier(decodeur);
    const std::string chiffre = ChiffrerFlux(encodeur, clair).octets;
    EXPECT_EQ(DechiffrerOctetParOctet(reference, chiffre, kRien).octets, clair);
    EXPECT_EQ(DechiffrerFlux(decodeur, chiffre).octets, clair);
    EXPECT_TRUE(encodeur.EnPhase(decodeur));
    EXPECT_TRUE(reference.EnPhase(decodeur));
  };
  allerRetour();
  const TPermutation longue = {{0, 3, 0}, {1, 5, 0}, 16};  // row 3 with column 5, crossing
  for (int b = 0; b < 256; ++b) {
    TAccesGrille::EcrirePermutation(encodeur, static_cast<uint8_t>(b), longue);
    TAccesGrille::EcrirePermutation(decodeur, static_cast<uint8_t>(b), longue);
  }
  allerRetour();
  encodeur.Copier(autre);  // a whole other state, on grids that have run
  decodeur.Copier(autre);
  allerRetour();
}

RZQ_PAR_FORME(FormesNoyau);

// The names that the build reads from RZQListeFormes.h for the files that list
// the forms (the completion) are the rows' names, in the rows' order: every
// row compiled here stands in that list, and on x86-64 every listed one is
// compiled.
TEST(NomsDesFormes, TheBuildsNamesAreTheRows) {
  std::vector<std::string> liste;
  std::istringstream noms(RZQ_NOMS_FORMES);
  for (std::string nom; std::getline(noms, nom, ',');) liste.push_back(nom);
  std::vector<std::string> rangs;
  for (const TFormeNoyau& f : rzq::FormesNoyau())
    rangs.push_back(f.Nom);  // the rows, not the suite
  std::vector<std::string> communs;
  std::copy_if(liste.begin(), liste.end(), std::back_inserter(communs), [&](const std::string& n) {
    return std::find(rangs.begin(), rangs.end(), n) != rangs.end();
  });
  EXPECT_EQ(communs, rangs) << "a row whose name the list does not give, or out of its order";
#if defined(__x86_64__)
  EXPECT_EQ(liste, rangs);
#endif
}

}  // namespace
}  // namespace rzq
