// What a form of the kernel (RZQNoyau.h) reads and changes of a grid, how
// far a stream batch went, and how far ahead the encoders' loops compute the
// generator's next batch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RZQParcours.h"
#include "RZQPermutations.h"

namespace rzq {

// The walk table as a form reads it (RZQParcours.h).
enum class TLectureParcours : uint8_t {
  Couples,   // TEtatNoyau::Couples: each walk as its swaps, for the scalar loops
  Composes,  // TEtatNoyau::Parcours: each walk as its two composed permutations
};

// What a form reads and changes of a grid, for one batch.
struct TEtatNoyau {
  uint8_t* Grille;                   // the 256 cells: read at the start, written back at the end
  uint8_t* Index;                    // their inverse index, likewise
  const uint8_t* Echange;            // the exchange table
  const TPermutation* Permutations;  // the 256 walk descriptors (their lengths)
  const TParcoursCompose* Parcours;  // their composed walks (TLectureParcours::Composes), else nullptr
  const TParcoursCouples* Couples;   // their swaps (TLectureParcours::Couples), else nullptr
  bool Securise;                     // the grid check after every byte
};

// How far a stream batch went. When the secure check fails, the byte that
// failed is the next one: its evolution is done and written back (and the
// encoder has counted it and made its draws), but it is not among the bytes
// done.
struct TAvancementLot {
  std::size_t Clairs = 0;    // plain bytes done
  std::size_t Chiffres = 0;  // cipher bytes written (encoder) or used (decoder)
};

// Outputs of the generator's next batch computed per plain byte of a stream
// batch, and per iteration of the encoder's byte-test pass, by every form's
// encoder: more than the 3.2 draws an average byte makes, and than the 4.2
// (and the drawn plain byte) of an iteration, so that the batch is mostly
// ready when the current one runs out.
inline constexpr int kPasParOctet = 4;
inline constexpr int kPasParIteration = 5;

}  // namespace rzq
