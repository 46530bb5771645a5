// The exact check of secure mode: every compiled form on sound and damaged
// grids, and the grid's reports after stray writes that bypass its methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQChiffre.h"
#include "RZQGrille.h"
#include "noyau/RZQNoyau.h"

namespace rzq {
namespace {

using test::TAccesGrille;

constexpr const char* kIndexFaux = "L'index de la grille ne correspond plus à ses cellules";

using Octets = std::array<uint8_t, 256>;

struct EtatBrut {
  Octets cellules, index;
};

EtatBrut EtatSain(uint32_t graine) {
  EtatBrut e;
  std::iota(e.cellules.begin(), e.cellules.end(), 0);
  std::mt19937 g(graine);
  std::shuffle(e.cellules.begin(), e.cellules.end(), g);
  for (int i = 0; i < 256; ++i) e.index[e.cellules[i]] = static_cast<uint8_t>(i);
  return e;
}

TEST(Controle, EveryCompiledFormOnSoundAndDamagedGrids) {
  struct Cas {
    std::string nom;
    EtatBrut etat;
    bool sain;
  };
  std::vector<Cas> cas;
  cas.push_back({"identity", EtatSain(0), true});
  std::iota(cas.back().etat.cellules.begin(), cas.back().etat.cellules.end(), 0);
  cas.back().etat.index = cas.back().etat.cellules;
  for (uint32_t graine : {1u, 2u, 3u}) cas.push_back({"shuffled", EtatSain(graine), true});
  // Every cell and every index entry in turn, so that each lane of each form is
  // seen to fail.
  for (int i = 0; i < 256; ++i) {
    EtatBrut e = EtatSain(4);
    e.cellules[i] = e.cellules[(i + 1) & 255];  // one duplicate; the index is left as it was
    cas.push_back({"duplicate in cell " + std::to_string(i), e, false});
    EtatBrut f = EtatSain(5);
    f.index[i] = static_cast<uint8_t>(f.index[i] + 1);  // the cells are still sound
    cas.push_back({"index entry " + std::to_string(i) + " moved", f, false});
  }
  // Each bit of each index entry and of each cell flipped in turn: a form
  // that looks a cell up in the wrong row or column, or compares a value with
  // the wrong lane, for any bit, is seen to fail.
  for (int bit = 0; bit < 8; ++bit) {
    for (int i = 0; i < 256; ++i) {
      const std::string ou = "bit " + std::to_string(bit) + " of ";
      EtatBrut e = EtatSain(9);
      e.index[i] = static_cast<uint8_t>(e.index[i] ^ (1u << bit));
      cas.push_back({ou + "index entry " + std::to_string(i), e, false});
      EtatBrut f = EtatSain(10);
      f.cellules[i] = static_cast<uint8_t>(f.cellules[i] ^ (1u << bit));
      cas.push_back({ou + "cell " + std::to_string(i), f, false});
    }
  }
  {
    EtatBrut e = EtatSain(6);  // one duplicate, the index rebuilt to the lowest cells
    e.cellules[200] = e.cellules[3];
    for (int i = 255; i >= 0; --i) e.index[e.cellules[i]] = static_cast<uint8_t>(i);
    cas.push_back({"duplicate with a rebuilt index", e, false});
  }
  {
    EtatBrut e = EtatSain(7);  // many duplicates: every cell holds 0, every entry names cell 0
    e.cellules.fill(0);
    e.index.fill(0);
    cas.push_back({"all cells zero", e, false});
  }
  {
    EtatBrut e = EtatSain(8);  // two index entries swapped
    std::swap(e.index[10], e.index[250]);
    cas.push_back({"two index entries swapped", e, false});
  }

  int formes = 0;
  for (const TFormeNoyau* f : test::FormesEprouvees()) {
    const TFormeNoyau& forme = *f;
    if (!forme.Disponible()) {
      std::printf("form %s not run: the processor lacks it\n", forme.Nom);
      continue;
    }
    ++formes;
    for (const Cas& c : cas) {
      EXPECT_EQ(forme.Controle(c.etat.cellules.data(), c.etat.index.data()), c.sain)
          << forme.Nom << ": " << c.nom;
    }
  }
  EXPECT_GE(formes, 1);
}

std::string Rapport(uint8_t manquant, uint8_t double_) {
  static constexpr char kChiffres[] = "0123456789ABCDEF";
  std::string r = "La grille n'est plus valide\r\n\r\nManquent = ";
  r += kChiffres[manquant >> 4];
  r += kChiffres[manquant & 15];
  r += "\r\nDoublons = ";
  r += kChiffres[double_ >> 4];
  r += kChiffres[double_ & 15];
  return r;
}

std::string Erreur(const std::function<void()>& action) {
  return test::Erreur<ERZQException>(action);
}

TEST(Controle, AStrayWriteToACellIsReportedAtTheNextSecureEvolution) {
  GenerateurCommun().Ensemencer(11);
  TRZQGrille g;
  const uint8_t perdu = TAccesGrille::Valeur(g, 40), double_ = TAccesGrille::Valeur(g, 41);
  const uint8_t b = static_cast<uint8_t>(perdu + 1);
  EXPECT_EQ(Erreur([&] { g.Verifier(); }), "");

  TRZQGrille hors;  // the same damage, secure mode off: nothing is checked
  hors.Copier(g);
  TAccesGrille::EcraserCase(hors, 40, double_);
  EXPECT_EQ(Erreur([&] { hors.Evoluer(b); }), "");

  g.ModeSecurise = true;
  TAccesGrille::EcraserCase(g, 40, double_);
  EXPECT_EQ(Erreur([&] { g.Verifier(); }), Rapport(perdu, double_));
  EXPECT_EQ(Erreur([&] { g.Evoluer(b); }), Rapport(perdu, double_));
  // The lost value has no cell; the doubled one is found where it stands.
  EXPECT_EQ(Erreur([&] { g.Position(perdu); }), "La valeur cherchée n'est pas dans la grille");
  EXPECT_EQ(TAccesGrille::Valeur(g, g.Position(double_)), double_);
}

TEST(Controle, AStrayWriteToTheIndexIsReportedAndNeverMisleadsALookUp) {
  GenerateurCommun().Ensemencer(12);
  TRZQGrille g;
  const uint8_t b = 77;
  // A value that the evolution with b leaves in its cell, so that the evolution
  // itself does not rewrite its entry.
  TRZQGrille essai;
  essai.Copier(g);
  essai.Evoluer(b);
  int v = 0;
  while (v == b || essai.Position(static_cast<uint8_t>(v)) != g.Position(static_cast<uint8_t>(v)))
    ++v;
  const auto valeur = static_cast<uint8_t>(v);
  const uint8_t cellule = g.Position(valeur);

  TAccesGrille::EcraserIndex(g, valeur, static_cast<uint8_t>(cellule + 1));
  EXPECT_EQ(g.Position(valeur), cellule);  // the index is confirmed, then the scan decides
  EXPECT_EQ(Erreur([&] { g.Verifier(); }), kIndexFaux);

  TRZQGrille hors;
  hors.Copier(g);
  EXPECT_EQ(Erreur([&] { hors.Evoluer(b); }), "");
  EXPECT_TRUE(hors.EnPhase(essai));  // a damaged index changes no result

  g.ModeSecurise = true;
  EXPECT_EQ(Erreur([&] { g.Evoluer(b); }), kIndexFaux);
  EXPECT_TRUE(g.EnPhase(essai));
}

TEST(Controle, SecureStreamsStopAtTheFirstByteAfterTheDamage) {
  GenerateurCommun().Ensemencer(13);
  TRZQChiffre encodeur;
  encodeur.ModeSecurise = true;
  TBlocChiffre bloc;
  encodeur.ChiffrerOctet(1, bloc);
  const uint8_t perdu = TAccesGrille::Valeur(encodeur, 0),
                double_ = TAccesGrille::Valeur(encodeur, 255);
  TAccesGrille::EcraserCase(encodeur, 0, double_);
  // A byte other than the lost value is encoded, then the evolution's check raises.
  const uint8_t b = perdu == 2 ? 3 : 2;
  EXPECT_EQ(Erreur([&] { encodeur.ChiffrerOctet(b, bloc); }), Rapport(perdu, double_));
}

}  // namespace
}  // namespace rzq
