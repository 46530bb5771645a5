// TRZQDechiffre: the decoder.
//
// A grid state, put in phase with an encoder's by Copier before the encoder's
// first byte. It finds the cells of the next four cipher bytes, recognises the
// method of the block at the front from their geometry alone, reads the plain
// byte at the cell the recogniser yields and evolves its grid with it. It makes
// no draw after its creation.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>

#include "RZQCrochetTest.h"
#include "RZQGrille.h"
#include "RZQReconnaissance.h"
#include "RZQSuivi.h"
#include "RZQTamponSecret.h"

namespace rzq {

class TRZQDechiffre : public TRZQGrille {
 public:
  TRZQDechiffre() = default;

  // Decodes the block at the front of bloc (0 to 4 bytes, zero-filled to 4),
  // sets longueur to its length and evolves the grid. Raises Exception, with
  // nothing changed, when bloc is longer than 4 bytes, when no method fits, or
  // when the block that fits is longer than bloc (kMessageFluxTronque).
  uint8_t DechiffrerBloc(std::span<const uint8_t> bloc, uint8_t& longueur);
  // Decodes the cipher stream from the source's current position to its end,
  // writing one plain byte per block at the destination's current position.
  // A stream cut inside a block, or with bytes of no block after its last one,
  // ends in an Exception with kMessageFluxTronque; the bytes decoded before
  // stay written. suivi, when given, hears of every batch of plain bytes once
  // they are written.
  void DechiffrerFlux(std::istream& source, std::ostream& destination, TSuivi* suivi = nullptr);

  // The recognisers: true when the cells stand as the method places them;
  // ligne and colonne receive the plain byte's cell (written in every case).
  static bool EstMethode1(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
    return reconnaissance::EstMethode1(c, ligne, colonne);
  }
  static bool EstMethode2(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
    return reconnaissance::EstMethode2(c, ligne, colonne);
  }
  static bool EstMethode3(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
    return reconnaissance::EstMethode3(c, ligne, colonne);
  }
  static bool EstMethode4(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
    return reconnaissance::EstMethode4(c, ligne, colonne);
  }
  static bool EstMethode5(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
    return reconnaissance::EstMethode5(c, ligne, colonne);
  }

  // Circular distance of two rows or columns, 0 to 8.
  static uint8_t Distance(uint8_t a, uint8_t b) { return reconnaissance::Distance(a, b); }
  // Centre of the four rows (axe 0) or columns (axe 1), and the sum of the two
  // largest distances from it.
  static uint8_t EstimerCentre(const TFenetre& c, uint8_t axe, uint8_t& centre) {
    return reconnaissance::EstimerCentre(c, axe, centre);
  }


 private:
  friend struct TAccesTest<TRZQDechiffre>;  // tests read the kept buffers (RZQCrochetTest.h)
  // Recognises the block at the front of a full 4-byte window: returns its
  // length and sets clair to its plain byte, or returns 0 when no method fits.
  // Changes nothing.
  uint8_t Reconnaitre(const uint8_t fenetre[4], uint8_t& clair) const;

  // DechiffrerFlux's steps on one call's state: a batch of the kernel's form
  // (true when it decoded a byte; a window that no method fits is left to the
  // per-byte step), and the per-byte step, which reports a stream cut or out of
  // phase.
  struct TFluxEnCours;
  bool LotNoyau(const TFormeNoyau& forme, TFluxEnCours& f);
  void PasOctet(TFluxEnCours& f);

  // DechiffrerFlux's buffers of cipher and plain bytes, kept from one call to
  // the next (no region to map again for each) and wiped at the end of each.
  TLotSecret LotChiffre, LotClair;
};

// Messages of the decoder's own errors.
inline constexpr const char* kMessageLongueurIncorrecte =
    "Longueur de la chaine à déchiffrer incorrecte";
inline constexpr const char* kMessagePhasePerdue =
    "Les grilles ne sont plus en phase ou la méthode utilisée pour le chiffrement est inconnue";
inline constexpr const char* kMessageFluxTronque =
    "Le flux chiffré est tronqué ou contient des octets au-delà de son dernier bloc";

}  // namespace rzq
