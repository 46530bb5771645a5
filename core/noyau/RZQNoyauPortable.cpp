// The stream kernel's portable form (RZQNoyau.h): byte by byte, on the grid's
// cells and index in memory. The loops make no call but the secure check:
// the encoder's draws are read from the generator's batch reader, whose next
// batch is computed a few outputs per byte beside the loop. The random
// choices that a branch would mispredict are looked up instead: each walk is
// its 16 swaps, with no branch on its length, and the method's cells are read
// from the methods' table. The recognition keeps its chain of tests, on the
// cells' relations read from a table (ReconnaitreCellules): measured here,
// asking every test costs more than the branches it mispredicts.
#include "RZQControle.h"
#include "RZQEvolutionScalaire.h"
#include "RZQFormes.h"
#include "RZQMethodes.h"
#include "RZQReconnaissance.h"
#include "RZQTools.h"

namespace rzq::formes {

namespace {

// Outputs of the generator's next batch computed per plain byte: more than
// the 3.2 draws an average byte makes.
constexpr int kPasParOctet = 4;

}  // namespace

bool ChiffrerLotPortable(const TEtatNoyau& etat, const uint8_t* numeros, uint64_t* comptes,
                         const uint8_t* clair, std::size_t n, uint8_t* chiffre,
                         TAvancementLot& avancement) {
  const TControleGrille controle = ControleGrille();
  TIARand& generateur = GenerateurCommun();
  TIARand::TLecteurLots lecteur(generateur);
  TTirageLot tirage{lecteur};
  std::size_t ecrits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = clair[i];
    const uint8_t numero = numeros[tirage(methodes::kNombre)];
    const uint8_t p = etat.Index[b];
    const TBlocCellules bloc = methodes::MethodeSansSaut(lecteur, numero, p);
    for (int k = 0; k < 4; ++k) {  // bytes past the block are overwritten by the next one
      chiffre[ecrits + k] = etat.Grille[static_cast<uint8_t>(bloc.Cellules >> (8 * k))];
    }
    ++comptes[numero];
    Evoluer(etat, b, p);
    lecteur.Avancer(kPasParOctet);
    if (etat.Securise && !controle(etat.Grille, etat.Index)) [[unlikely]] {
      lecteur.Rendre(generateur);
      avancement = {i, ecrits};
      return false;
    }
    ecrits += bloc.Longueur;
  }
  lecteur.Rendre(generateur);
  avancement = {n, ecrits};
  return true;
}

bool DechiffrerLotPortable(const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles,
                           uint8_t* clair, std::size_t place, TAvancementLot& avancement) {
  const TControleGrille controle = ControleGrille();
  std::size_t lus = 0, decodes = 0;
  while (disponibles - lus >= 4 && decodes < place) {
    const uint8_t* const fenetre = chiffre + lus;
    unsigned cellule;
    const uint8_t longueur = reconnaissance::ReconnaitreCellules(
        etat.Index[fenetre[0]], etat.Index[fenetre[1]], etat.Index[fenetre[2]],
        etat.Index[fenetre[3]], cellule);
    if (longueur == 0) break;
    const auto p = static_cast<uint8_t>(cellule);
    const uint8_t octet = etat.Grille[p];
    Evoluer(etat, octet, p);
    if (etat.Securise && !controle(etat.Grille, etat.Index)) [[unlikely]] {
      avancement = {decodes, lus};
      return false;
    }
    clair[decodes++] = octet;
    lus += longueur;
  }
  avancement = {decodes, lus};
  return true;
}

}  // namespace rzq::formes
