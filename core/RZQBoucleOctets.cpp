#include "RZQBoucleOctets.h"

namespace rzq {

uint32_t TBoucleOctets::Executer(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre,
                                 TSourceOctets source, uint32_t n, TOctetEnSuspens& suspens) {
  if (n == 0) return 0;
  if (chiffre.NoyauPossible() && dechiffre.NoyauPossible()) {
    const TFormeFlux& forme = FormeFluxEnUsage();
    TAvancementOctets avancement;
    TesterOctetsLot(forme.Forme)(
        chiffre.EtatNoyau(forme.ParcoursComposes), chiffre.Numeros, chiffre.Comptes.data(),
        dechiffre.EtatNoyau(forme.ParcoursComposes), source, n, avancement);
    if (avancement.Arret == EArretOctets::ControleChiffre) chiffre.SignalerGrilleInvalide();
    if (avancement.Arret == EArretOctets::ControleDechiffre) dechiffre.SignalerGrilleInvalide();
    if (avancement.Arret == EArretOctets::Fenetre) suspens = avancement.Suspens;
    return avancement.Faites;
  }
  // A grid the kernel cannot run on: one iteration encoded byte by byte.
  suspens.Clair = source.Sorte == ESourceOctets::Tiree ? Hasard(256) : source.Premier;
  TBlocChiffre bloc;
  bloc.reserve(4);
  chiffre.ChiffrerOctet(suspens.Clair, bloc);
  suspens.Emis = static_cast<uint8_t>(bloc.size());
  for (uint8_t k = 0; k < 4; ++k) suspens.Fenetre[k] = k < suspens.Emis ? bloc[k] : Hasard(256);
  return 0;
}

}  // namespace rzq
