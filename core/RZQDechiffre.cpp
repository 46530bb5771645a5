#include "RZQDechiffre.h"

#include <algorithm>
#include <cstring>

#include "noyau/RZQNoyau.h"

namespace rzq {

namespace {

constexpr std::size_t kTailleLot = 64 * 1024;  // cipher bytes read per call

}  // namespace

// Flattened: the recognition and the look-ups are inlined into this hot path.
[[gnu::flatten]] uint8_t TRZQDechiffre::Reconnaitre(const uint8_t fenetre[4],
                                                    uint8_t& clair) const {
  unsigned cellule;
  const uint8_t n =
      reconnaissance::Reconnaitre(Position(fenetre[0]), Position(fenetre[1]), Position(fenetre[2]),
                                  Position(fenetre[3]), cellule);
  if (n == 0) return 0;
  clair = Case(static_cast<uint8_t>(cellule >> 4), static_cast<uint8_t>(cellule & 15));
  return n;
}

uint8_t TRZQDechiffre::DechiffrerBloc(std::span<const uint8_t> bloc, uint8_t& longueur) {
  if (bloc.size() > 4) throw Exception(kMessageLongueurIncorrecte);
  uint8_t fenetre[4] = {};
  std::copy(bloc.begin(), bloc.end(), fenetre);
  uint8_t clair;
  const uint8_t n = Reconnaitre(fenetre, clair);
  if (n == 0) throw Exception(kMessagePhasePerdue);
  // A block longer than the bytes given: its byte would come from the zero fill.
  if (n > bloc.size()) throw Exception(kMessageFluxTronque);
  longueur = n;
  Evoluer(clair);
  return clair;
}

void TRZQDechiffre::DechiffrerFlux(std::istream& source, std::ostream& destination, TSuivi* suivi) {
  std::streambuf& entree = *source.rdbuf();
  std::streambuf& sortie = *destination.rdbuf();
  TLotSecret& chiffre = LotChiffre;
  TLotSecret& clair = LotClair;  // grown to a batch when it fills (place, below)
  const TEffacementLots effacerLots(chiffre, clair);
  const std::size_t depart = TailleDepart(entree, kTailleLot);
  chiffre.Assurer(depart);
  clair.Assurer(depart);
  std::size_t debut = 0, fin = 0;    // cipher bytes read and not yet used
  std::size_t decodes = 0;           // plain bytes not yet written
  bool finDuFlux = false;

  auto ecrire = [&] {
    const auto n = static_cast<std::streamsize>(decodes);
    decodes = 0;
    if (sortie.sputn(reinterpret_cast<const char*>(clair.data()), n) != n) {
      throw Exception("Écriture impossible dans le flux déchiffré");
    }
    return static_cast<std::uint64_t>(n);
  };

  // The kernel runs only on a sound grid; the grid can change only where
  // the progress hook runs, so that is decided again there.
  const TFormeNoyau& forme = Forme();
  bool noyau = NoyauPossible();
  auto livrer = [&] {  // writes the decoded bytes, then tells the hook
    const std::uint64_t n = ecrire();
    if (suivi != nullptr) {
      suivi->Avancer(n);
      noyau = NoyauPossible();
    }
  };
  // Room for the next plain bytes: the buffer grown to a batch once it is full.
  auto place = [&] {
    clair.Agrandir(decodes < clair.size() ? 0 : kTailleLot, decodes);
    return clair.size() - decodes;
  };

  try {
    for (;;) {
      std::size_t disponibles = fin - debut;
      if (disponibles < 4 && !finDuFlux) {
        // Keep the unused bytes at the front and read the rest in bulk.
        std::memmove(chiffre.data(), chiffre.data() + debut, disponibles);
        debut = 0;
        fin = disponibles;
        const std::streamsize lus = LireLot(entree, chiffre, fin, kTailleLot);
        if (lus <= 0) {
          finDuFlux = true;
        } else {
          fin += static_cast<std::size_t>(lus);
        }
        continue;
      }
      if (disponibles == 0) break;

      if (noyau && disponibles >= 4) {
        TAvancementLot avancement;
        const std::size_t libres = place();  // may move the buffer
        const bool sain =
            forme.DechiffrerLot(EtatNoyau(forme.Parcours), chiffre.data() + debut, disponibles,
                                clair.data() + decodes, libres, avancement);
        debut += avancement.Chiffres;
        decodes += avancement.Clairs;
        if (!sain) SignalerGrilleInvalide();
        if (decodes == kTailleLot) livrer();
        // A window that no method fits stops the loop at once: the per-byte
        // step below reports it.
        if (avancement.Clairs > 0) continue;
      }

      // The window: the next four bytes, filled up with zeros at the end.
      uint8_t fenetre[4] = {};
      if (disponibles >= 4) {
        std::memcpy(fenetre, chiffre.data() + debut, 4);  // a fixed size: no call
      } else {
        std::memcpy(fenetre, chiffre.data() + debut, disponibles);
      }
      uint8_t octet;
      const uint8_t longueur = Reconnaitre(fenetre, octet);
      // Fewer than four bytes left, and no block fits them or the block that
      // fits is longer: the stream is cut inside its last block, or ends with
      // bytes of no block. No byte is invented from the zero fill.
      if (longueur == 0 || longueur > disponibles) {
        throw Exception(disponibles < 4 ? kMessageFluxTronque : kMessagePhasePerdue);
      }
      Evoluer(octet);
      debut += longueur;
      place();
      clair[decodes++] = octet;
      if (decodes == kTailleLot) livrer();
    }
    livrer();
  } catch (...) {
    ecrire();  // every byte decoded before the error stays written
    throw;
  }
}

}  // namespace rzq
