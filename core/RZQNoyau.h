// The stream loops' two forms.
//
// ChiffrerFlux and DechiffrerFlux run each batch in one of two forms that give
// the same cipher streams, the same draws in the same order and the same
// errors:
// - "portable": the per-byte methods of the encoder and the decoder;
// - "avx512vbmi": the grid and its index held in eight vector registers for
//   the whole batch. A look-up is a byte permutation in registers, and an
//   evolution is two whole permutations (the cells by the composed walk,
//   RZQParcours; the index by its inverse), with no chain of dependent
//   swaps through memory.
// The vector form runs only on a grid that passes Verifier when the stream
// call starts, so it never meets a damaged grid; the portable form keeps
// every report of such a grid. The fastest available form is chosen once, at
// first use; tests choose each form in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace rzq {

class TRZQGrille;
struct TParcoursCompose;

enum class EFormeFlux { Portable, Avx512Vbmi };

struct TFormeFlux {
  EFormeFlux Forme;
  const char* Nom;
  bool Disponible;  // the processor runs it
};

// Every compiled form, the portable one first.
std::span<const TFormeFlux> FormesFlux();
// The form the stream loops use.
EFormeFlux FormeFlux();
// Tests only: makes the stream loops use forme, which must be available.
void TEST_ChoisirFormeFlux(EFormeFlux forme);

// What a vector loop reads and changes of a grid, for one batch.
struct TEtatNoyau {
  uint8_t* Grille;                   // the 256 cells: read at the start, written back at the end
  uint8_t* Index;                    // their inverse index, likewise
  const uint8_t* Echange;            // the exchange table
  const TParcoursCompose* Parcours;  // the 256 composed walks
  const TRZQGrille* Securisee;       // when set, its Verifier runs after every
                                     // byte, on the state written back first
};

// How far a batch went; exact also when Verifier raises inside it, so that
// the caller writes what was done before the byte that failed.
struct TAvancementLot {
  std::size_t Clairs = 0;    // plain bytes done
  std::size_t Chiffres = 0;  // cipher bytes written (encoder) or used (decoder)
};

// Encodes the n plain bytes at clair into chiffre, which has room for 4 * n
// bytes (and may receive up to 3 bytes past the blocks). numeros maps the
// five method slots to method numbers minus one; comptes counts each method.
// Draws from the process-wide generator as Hasard would.
void ChiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* numeros, uint64_t* comptes,
                       const uint8_t* clair, std::size_t n, uint8_t* chiffre,
                       TAvancementLot& avancement);

// Decodes the blocks at chiffre while at least 4 of its disponibles bytes
// remain and fewer than place plain bytes have been written to clair. Stops
// before a window that no method fits, leaving it to the per-byte path to
// report.
void DechiffrerLotAvx512(const TEtatNoyau& etat, const uint8_t* chiffre, std::size_t disponibles,
                         uint8_t* clair, std::size_t place, TAvancementLot& avancement);

}  // namespace rzq
