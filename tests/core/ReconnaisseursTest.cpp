// The decoder's five recognisers, each on the blocks of its own method: it
// accepts every one and yields the plain byte's cell, and every recogniser the
// decoder asks before it rejects the block, whatever follows the block in the
// window.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "AccesTestCore.h"
#include "Aides.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"

namespace rzq {
namespace {

using test::TAccesGrille;
using TReconnaisseur = bool (*)(const TFenetre&, uint8_t&, uint8_t&);

struct TCasReconnaisseur {
  const char* Nom;
  void (TRZQChiffre::*Methode)(uint8_t, TBlocChiffre&);
  TReconnaisseur Reconnaisseur;
  // The recognisers the decoder asks before this one, in its order.
  std::vector<TReconnaisseur> Avant;
};

TEST(Reconnaisseurs, EachAcceptsItsMethodsBlocksAndThoseAskedBeforeRejectThem) {
  using D = TRZQDechiffre;
  const TCasReconnaisseur cas[] = {
      {"1", &TRZQChiffre::Methode1, &D::EstMethode1, {}},
      {"3", &TRZQChiffre::Methode3, &D::EstMethode3, {&D::EstMethode1}},
      {"5", &TRZQChiffre::Methode5, &D::EstMethode5, {&D::EstMethode1, &D::EstMethode3}},
      {"2",
       &TRZQChiffre::Methode2,
       &D::EstMethode2,
       {&D::EstMethode1, &D::EstMethode3, &D::EstMethode5}},
      {"4",
       &TRZQChiffre::Methode4,
       &D::EstMethode4,
       {&D::EstMethode1, &D::EstMethode3, &D::EstMethode5, &D::EstMethode2}},
  };
  // On the identity grid a cell's value is its index (row * 16 + column), so
  // the block's bytes are its cells and the plain byte is its own cell.
  GenerateurCommun().Ensemencer(31);
  TRZQChiffre encodeur;
  TAccesGrille::DefinirGrille(encodeur, test::Identite());
  std::mt19937 suite(5);  // the cells that follow a shorter block
  const auto cellule = [](uint8_t v) {
    return TCoordonnees{static_cast<uint8_t>(v >> 4), static_cast<uint8_t>(v & 15)};
  };
  for (const auto& c : cas) {
    int echecs = 0;
    TBlocChiffre bloc;
    // Every plain byte, several times over, for the methods' drawn offsets.
    for (int tour = 0; tour < 16 && echecs < 5; ++tour) {
      for (int b = 0; b < 256 && echecs < 5; ++b) {
        const auto clair = static_cast<uint8_t>(b);
        (encodeur.*c.Methode)(clair, bloc);
        TFenetre f;
        for (std::size_t k = 0; k < 4; ++k)
          f[k] = cellule(k < bloc.size() ? bloc[k] : static_cast<uint8_t>(suite()));
        uint8_t ligne = 99, colonne = 99;
        const bool accepte = c.Reconnaisseur(f, ligne, colonne);
        bool juste = accepte && ligne == (clair >> 4) && colonne == (clair & 15);
        for (const TReconnaisseur avant : c.Avant) {
          uint8_t l = 0, k = 0;
          if (avant(f, l, k)) juste = false;
        }
        if (!juste) {
          ++echecs;
          ADD_FAILURE() << "method " << c.Nom << ", plain byte " << b << ": accepted " << accepte
                        << ", cell " << +ligne << "," << +colonne
                        << ", or a recogniser asked before accepted";
        }
      }
    }
  }
}

}  // namespace
}  // namespace rzq
