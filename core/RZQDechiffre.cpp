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

// One DechiffrerFlux call's streams, buffers and positions.
struct TRZQDechiffre::TFluxEnCours {
  std::streambuf& Entree;
  std::streambuf& Sortie;
  TLotSecret& Chiffre;
  TLotSecret& Clair;                // grown to a batch when it fills (Place)
  std::size_t Debut = 0, Fin = 0;   // cipher bytes read and not yet used
  std::size_t Decodes = 0;          // plain bytes not yet written
  bool FinDuFlux = false;

  std::size_t Disponibles() const { return Fin - Debut; }
  // Keeps the unused bytes at the front and reads the rest in bulk.
  void Lire() {
    const std::size_t disponibles = Disponibles();
    std::memmove(Chiffre.data(), Chiffre.data() + Debut, disponibles);
    Debut = 0;
    Fin = disponibles;
    const std::streamsize lus = LireLot(Entree, Chiffre, Fin, kTailleLot);
    if (lus <= 0) {
      FinDuFlux = true;
    } else {
      Fin += static_cast<std::size_t>(lus);
    }
  }
  // Room for the next plain bytes: the buffer grown to a batch once it is full.
  std::size_t Place() {
    Clair.Agrandir(Decodes < Clair.size() ? 0 : kTailleLot, Decodes);
    return Clair.size() - Decodes;
  }
  // Writes the decoded bytes; returns their number.
  std::uint64_t Ecrire() {
    const auto n = static_cast<std::streamsize>(Decodes);
    Decodes = 0;
    if (Sortie.sputn(reinterpret_cast<const char*>(Clair.data()), n) != n) {
      throw Exception("Écriture impossible dans le flux déchiffré");
    }
    return static_cast<std::uint64_t>(n);
  }
};

bool TRZQDechiffre::LotNoyau(const TFormeNoyau& forme, TFluxEnCours& f) {
  TAvancementLot avancement;
  const std::size_t libres = f.Place();  // may move the buffer
  const bool sain = forme.DechiffrerLot(EtatNoyau(forme.Parcours), f.Chiffre.data() + f.Debut,
                                        f.Disponibles(), f.Clair.data() + f.Decodes, libres,
                                        avancement);
  f.Debut += avancement.Chiffres;
  f.Decodes += avancement.Clairs;
  if (!sain) SignalerGrilleInvalide();
  return avancement.Clairs > 0;
}

void TRZQDechiffre::PasOctet(TFluxEnCours& f) {
  const std::size_t disponibles = f.Disponibles();
  // The window: the next four bytes, filled up with zeros at the end.
  uint8_t fenetre[4] = {};
  if (disponibles >= 4) {
    std::memcpy(fenetre, f.Chiffre.data() + f.Debut, 4);  // a fixed size: no call
  } else {
    std::memcpy(fenetre, f.Chiffre.data() + f.Debut, disponibles);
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
  f.Debut += longueur;
  f.Place();
  f.Clair[f.Decodes++] = octet;
}

void TRZQDechiffre::DechiffrerFlux(std::istream& source, std::ostream& destination, TSuivi* suivi) {
  TFluxEnCours f{*source.rdbuf(), *destination.rdbuf(), LotChiffre, LotClair};
  const TEffacementLots effacerLots(LotChiffre, LotClair);
  const std::size_t depart = TailleDepart(f.Entree, kTailleLot);
  LotChiffre.Assurer(depart);
  LotClair.Assurer(depart);

  // The kernel runs only on a sound grid; the grid can change only where
  // the progress hook runs, so that is decided again there.
  const TFormeNoyau& forme = Forme();
  bool noyau = NoyauPossible();
  auto livrer = [&] {  // writes the decoded bytes, then tells the hook
    const std::uint64_t n = f.Ecrire();
    if (suivi != nullptr) {
      suivi->Avancer(n);
      noyau = NoyauPossible();
    }
  };

  try {
    for (;;) {
      if (f.Disponibles() < 4 && !f.FinDuFlux) {
        f.Lire();
        continue;
      }
      if (f.Disponibles() == 0) break;
      if (noyau && f.Disponibles() >= 4) {
        const bool decode = LotNoyau(forme, f);
        if (f.Decodes == kTailleLot) livrer();
        // A window that no method fits stops the batch at once: the per-byte
        // step below reports it.
        if (decode) continue;
      }
      PasOctet(f);
      if (f.Decodes == kTailleLot) livrer();
    }
    livrer();
  } catch (...) {
    f.Ecrire();  // every byte decoded before the error stays written
    throw;
  }
}

}  // namespace rzq
