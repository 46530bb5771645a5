// The byte-test kernel's portable form (RZQNoyauOctets.h): each grid in
// memory, evolved by its walks' 16 swaps; the draws read from the generator's
// batch reader, so that the encoder's pass makes no call but the secure
// check; the recognition on the cells' relations (ReconnaitreCellules).
#include "RZQControle.h"
#include "RZQEvolutionScalaire.h"
#include "RZQFormesOctets.h"
#include "RZQMethodes.h"
#include "RZQReconnaissance.h"
#include "RZQTools.h"

namespace rzq::formes {

void ChiffrerOctetsLotPortable(const TEtatNoyau& chiffre, const uint8_t* numeros, uint64_t* comptes,
                               TSourceOctets source, uint32_t n, TOctetEnSuspens* iterations,
                               TAvancementOctets& avancement) {
  TIARand& generateur = GenerateurCommun();
  TIARand::TLecteurLots lecteur(generateur);
  const auto tirer = [&lecteur](uint16_t borne) { return Borner(lecteur.Next(), borne); };
  const TControleGrille controle = ControleGrille();
  avancement = {};
  uint8_t suivant = source.Premier;
  for (uint32_t i = 0; i < n; ++i) {
    TOctetEnSuspens& s = iterations[i];
    s.Clair = source.Sorte == ESourceOctets::Tiree ? tirer(256) : suivant;
    suivant = static_cast<uint8_t>(suivant + (source.Sorte == ESourceOctets::Croissante));

    const uint8_t numero = numeros[tirer(methodes::kNombre)];
    const uint8_t p = chiffre.Index[s.Clair];
    const TBlocCellules bloc = methodes::MethodeSansSaut(lecteur, numero, p);
    for (int k = 0; k < 4; ++k) {  // bytes past the block are drawn below
      s.Fenetre[k] = chiffre.Grille[static_cast<uint8_t>(bloc.Cellules >> (8 * k))];
    }
    s.Emis = bloc.Longueur;
    ++comptes[numero];
    Evoluer(chiffre, s.Clair, p);
    if (chiffre.Securise && !controle(chiffre.Grille, chiffre.Index)) [[unlikely]] {
      avancement.Arret = EArretOctets::ControleChiffre;
      break;
    }
    for (int k = s.Emis; k < 4; ++k) s.Fenetre[k] = tirer(256);
    ++avancement.Faites;
  }
  lecteur.Rendre(generateur);
}

void DechiffrerOctetsLotPortable(const TEtatNoyau& dechiffre, const TOctetEnSuspens* iterations,
                                 uint32_t n, TAvancementOctets& avancement) {
  const TControleGrille controle = ControleGrille();
  avancement = {};
  for (uint32_t i = 0; i < n; ++i) {
    const TOctetEnSuspens& s = iterations[i];
    const uint8_t* const index = dechiffre.Index;
    unsigned cellule;
    const uint8_t longueur =
        reconnaissance::ReconnaitreCellules(index[s.Fenetre[0]], index[s.Fenetre[1]],
                                            index[s.Fenetre[2]], index[s.Fenetre[3]], cellule);
    const uint8_t octet = dechiffre.Grille[static_cast<uint8_t>(cellule)];
    if (longueur == 0 || octet != s.Clair || longueur != s.Emis) [[unlikely]] {
      avancement.Arret = EArretOctets::Fenetre;
      break;
    }
    // The decoder read the plain byte at the cell it recognised: its
    // evolution uses the byte and its cell as found from the plain byte,
    // which are the same values, so that it need not wait for the
    // recognition.
    Evoluer(dechiffre, s.Clair, dechiffre.Index[s.Clair]);
    if (dechiffre.Securise && !controle(dechiffre.Grille, dechiffre.Index)) [[unlikely]] {
      avancement.Arret = EArretOctets::ControleDechiffre;
      break;
    }
    ++avancement.Faites;
  }
}

}  // namespace rzq::formes
