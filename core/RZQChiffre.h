// TRZQChiffre: the encoder.
//
// A grid state that turns each plain byte into one cipher block of 2, 3 or 4
// bytes: it draws one of its five method slots with Hasard(5), lets that method
// fill the block from the current grid, then evolves the grid with the plain
// byte. The cipher stream is the blocks back to back, with no header, length,
// tag or trailer; only a decoder that copied this encoder's state before the
// first byte can read it.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "RZQGrille.h"
#include "RZQMethodes.h"
#include "RZQSuivi.h"

namespace rzq {

class TRZQChiffre : public TRZQGrille {
 public:
  static constexpr int kNbMethodes = methodes::kNombre;

  // Create: slot i holds method i + 1.
  TRZQChiffre();
  // The encoder for a method number, numbered as at every entry point: 0 for
  // all five at random (Create), 1 to 5 for that method alone in every slot
  // (CreateMethode; the choice draw is still made for every byte). Another
  // number raises ERZQException naming it, before any draw.
  static std::unique_ptr<TRZQChiffre> PourMethode(int methode);

  // Fills bloc with b's cipher block, then evolves the grid with b.
  void ChiffrerOctet(uint8_t b, TBlocChiffre& bloc);
  // Encodes every byte from the source's current position to its end and writes
  // the blocks at the destination's current position. If the grid raises, the
  // blocks of the bytes before are written and the error passes on. suivi,
  // when given, hears of every batch of plain bytes once its blocks are written.
  void ChiffrerFlux(std::istream& source, std::ostream& destination, TSuivi* suivi = nullptr);

  // Bytes encoded so far by each method: element m - 1 counts method m. A byte
  // counts once its block is filled.
  const std::array<uint64_t, kNbMethodes>& ComptesMethodes() const { return Comptes; }

  // The five encoding methods (2, 4, 2, 4 and 3 bytes): each fills bloc with
  // b's block by that method, without the choice draw and without evolving.
  void Methode1(uint8_t b, TBlocChiffre& bloc) { AppliquerMethode(0, b, bloc); }
  void Methode2(uint8_t b, TBlocChiffre& bloc) { AppliquerMethode(1, b, bloc); }
  void Methode3(uint8_t b, TBlocChiffre& bloc) { AppliquerMethode(2, b, bloc); }
  void Methode4(uint8_t b, TBlocChiffre& bloc) { AppliquerMethode(3, b, bloc); }
  void Methode5(uint8_t b, TBlocChiffre& bloc) { AppliquerMethode(4, b, bloc); }

 private:
  // Every slot holds method methode, 1 to 5 (PourMethode checks it).
  explicit TRZQChiffre(int methode);

  friend class TBoucleOctets;  // runs the kernel on the slots and counts
  // Fills bloc with the values of the cells of c.
  void Remplir(const TBlocCellules& c, TBlocChiffre& bloc) const;
  // Fills bloc with b's block by method numero (0 to 4): b is looked up before
  // the method's draws.
  void AppliquerMethode(uint8_t numero, uint8_t b, TBlocChiffre& bloc);

  uint8_t Numeros[kNbMethodes] = {0, 1, 2, 3, 4};  // slot -> numero (0 to 4)
  std::array<uint64_t, kNbMethodes> Comptes{};
};

}  // namespace rzq
