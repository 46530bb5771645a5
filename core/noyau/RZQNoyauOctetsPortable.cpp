// The byte-test kernel's portable form (RZQNoyauOctets.h): each grid in
// memory, evolved swap by swap; the draws read from the generator's batch
// reader, so that the encoder's pass makes no call but the secure check.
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
    const TBlocCellules bloc = methodes::Methode(tirer, numero, p >> 4, p & 15);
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
    TFenetre c;
    for (int k = 0; k < 4; ++k) {
      const uint8_t cellule = dechiffre.Index[s.Fenetre[k]];
      c[k] = {static_cast<uint8_t>(cellule >> 4), static_cast<uint8_t>(cellule & 15)};
    }
    uint8_t ligne = 0, colonne = 0;
    const uint8_t longueur = reconnaissance::Reconnaitre(c, ligne, colonne);
    const auto q = static_cast<uint8_t>(ligne << 4 | colonne);
    const uint8_t octet = dechiffre.Grille[q];
    if (longueur == 0 || octet != s.Clair || longueur != s.Emis) [[unlikely]] {
      avancement.Arret = EArretOctets::Fenetre;
      break;
    }
    // The decoder read the plain byte at q: its evolution uses the byte and
    // its cell as found from the plain byte, which are the same values, so
    // that it need not wait for the recognition.
    Evoluer(dechiffre, s.Clair, dechiffre.Index[s.Clair]);
    if (dechiffre.Securise && !controle(dechiffre.Grille, dechiffre.Index)) [[unlikely]] {
      avancement.Arret = EArretOctets::ControleDechiffre;
      break;
    }
    ++avancement.Faites;
  }
}

}  // namespace rzq::formes
