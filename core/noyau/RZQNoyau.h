// The stream kernel: one contract for a batch of the stream loops, and the
// forms that implement it.
//
// ChiffrerFlux and DechiffrerFlux hand their bytes to the kernel a batch at a
// time. Each form gives the same cipher streams, the same draws in the same
// order, the same state and the same outcomes:
// - "portable" (RZQNoyauPortable.cpp): byte by byte, in plain C++, each walk
//   as its 16 swaps (RZQParcours);
// - "avx512vbmi" (RZQNoyauAvx512.cpp): the grid and its index held in eight
//   vector registers for the whole batch; a look-up is a byte permutation in
//   registers, and an evolution is two whole permutations (the cells by the
//   composed walk, RZQParcours; the index by its inverse), with no chain of
//   dependent swaps through memory.
// A form runs only on a sound grid: the stream loops check the grid before
// each batch (after the progress hook, the only code that runs between two
// batches) and otherwise use the per-byte methods, which keep every report of
// a damaged grid. A form includes neither the encoder, the decoder nor the
// grid: in secure mode it runs the grid check after every byte and, when the
// check fails, returns that outcome to the caller, which raises the grid's
// report.
//
// The form in use is picked at the first stream call (or the first call
// below): the one that the environment variable RZQ_FORM names ("portable" or
// "avx512vbmi"), or when it is unset or empty, the fastest this processor
// runs. A name that is unknown, or a form this processor cannot run, is
// refused with an Exception naming RZQ_FORM; nothing falls back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "RZQParcours.h"
#include "RZQPermutations.h"

namespace rzq {

// The walk table as a form reads it (RZQParcours.h).
enum class EParcours : uint8_t {
  Couples,   // TEtatNoyau::Couples: each walk as 16 swaps
  Composes,  // TEtatNoyau::Parcours: each walk as its two composed permutations
};

// What a form reads and changes of a grid, for one batch.
struct TEtatNoyau {
  uint8_t* Grille;                   // the 256 cells: read at the start, written back at the end
  uint8_t* Index;                    // their inverse index, likewise
  const uint8_t* Echange;            // the exchange table
  const TPermutation* Permutations;  // the 256 walk descriptors
  const TParcoursCompose* Parcours;  // their composed walks, for the forms that read them
  const TParcoursCouples* Couples;   // their swaps, for the forms that read them
  bool Securise;                     // the grid check after every byte
};

// How far a batch went. When the secure check fails, the byte that failed is
// the next one: its evolution is done and written back (and the encoder has
// counted it and made its draws), but it is not among the bytes done.
struct TAvancementLot {
  std::size_t Clairs = 0;    // plain bytes done
  std::size_t Chiffres = 0;  // cipher bytes written (encoder) or used (decoder)
};

// Encodes the n plain bytes at clair into chiffre, which has room for 4 * n
// bytes (and may receive up to 3 bytes past the blocks). numeros maps the
// method slots to method numbers minus one; comptes counts each method. Draws
// from the process-wide generator as Hasard would. Returns false when the
// secure check failed.
using TChiffrerLot = bool (*)(const TEtatNoyau& etat, const uint8_t* numeros, uint64_t* comptes,
                              const uint8_t* clair, std::size_t n, uint8_t* chiffre,
                              TAvancementLot& avancement);

// Decodes the blocks at chiffre while at least 4 of its disponibles bytes
// remain and fewer than place plain bytes have been written to clair. Stops
// before a window that no method fits, leaving it to the per-byte path to
// report. Returns false when the secure check failed.
using TDechiffrerLot = bool (*)(const TEtatNoyau& etat, const uint8_t* chiffre,
                                std::size_t disponibles, uint8_t* clair, std::size_t place,
                                TAvancementLot& avancement);

enum class EFormeFlux { Portable, Avx512Vbmi };

struct TFormeFlux {
  EFormeFlux Forme;
  const char* Nom;
  bool Disponible;     // the processor runs it
  EParcours Parcours;  // how it reads the walk table
  TChiffrerLot ChiffrerLot;
  TDechiffrerLot DechiffrerLot;
};

// Every compiled form, the portable one first.
std::span<const TFormeFlux> FormesFlux();
// The compiled form of that name, or nullptr.
const TFormeFlux* FormeFluxNommee(std::string_view nom);
// The name of a form ("portable", "avx512vbmi").
const char* NomFormeFlux(EFormeFlux forme);
// The form in use, picked at the first call (see above).
const TFormeFlux& FormeFluxEnUsage();
EFormeFlux FormeFlux();
// Makes the stream loops use forme from their next batch on; raises Exception
// when this processor cannot run it. While no stream call runs.
void ChoisirFormeFlux(EFormeFlux forme);

}  // namespace rzq
