// The kernel: the cipher's per-byte work on a sound grid, a batch at a time,
// in several compiled forms that give the same streams, the same draws in the
// same order, the same states and the same outcomes.
//
// ChiffrerFlux and DechiffrerFlux hand their bytes to a form's stream batches
// (below), the self-test's byte loop to its byte-test passes
// (RZQNoyauOctets.h), and TRZQGrille::Verifier checks a grid with its grid
// check (RZQControle.h). Each form is one row, TFormeNoyau, filled in the
// form's own file (RZQForme<Nom>.cpp); the rows are listed once, in
// RZQListeFormes.h:
// - "portable": byte by byte in plain C++, each walk as its swaps
//   (RZQPasScalaire.h), and the check in plain C++;
// - "avx2", "avx512bw": the same loops, with the check in AVX2 or AVX-512 BW;
// - "avx512vbmi": the grid and its index held in eight vector registers for
//   the whole batch; a look-up is a byte permutation in registers, and an
//   evolution is two whole permutations (the cells by the composed walk,
//   RZQParcours; the index by its inverse), with no chain of dependent swaps
//   through memory; the check runs on those registers.
// Their steps and loops are written once, over the grid's representation
// (RZQPasNoyau.h).
// A form runs only on a sound grid: the stream loops check the grid before
// each batch (after the progress hook, the only code that runs between two
// batches) and otherwise use the per-byte methods, which keep every report of
// a damaged grid. A form includes neither the encoder, the decoder nor the
// grid: in secure mode it runs its check after every byte and, when the check
// fails, returns that outcome to the caller, which raises the grid's report.
//
// The form in use is picked at the first call below: the one that the
// environment variable RZQ_FORM names, or when it is unset or empty, the last
// one of the list that this processor runs. A name that is unknown, or a form
// this processor cannot run, is refused with an Exception naming RZQ_FORM
// and quoting its value (its first 24 bytes and « … » when longer); nothing
// falls back.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "RZQControle.h"
#include "RZQCrochetTest.h"
#include "RZQNoyauOctets.h"

namespace rzq {

// Encodes the n plain bytes at clair into chiffre, which has room for 4 * n
// bytes (and may receive up to 3 bytes past the blocks). numeros maps the
// method slots to method numbers (0 to 4); comptes counts each method. Draws
// from generateur as Hasard draws from the process-wide one, which is what
// the programs pass. Returns false when the secure check failed.
using TChiffrerLot = bool (*)(const TEtatNoyau& etat, TIARand& generateur, const uint8_t* numeros,
                              uint64_t* comptes, const uint8_t* clair, std::size_t n,
                              uint8_t* chiffre, TAvancementLot& avancement);

// Decodes the blocks at chiffre while at least 4 of its disponibles bytes
// remain and fewer than place plain bytes have been written to clair. Stops
// before a window that no method fits, leaving it to the per-byte path to
// report. Returns false when the secure check failed.
using TDechiffrerLot = bool (*)(const TEtatNoyau& etat, const uint8_t* chiffre,
                                std::size_t disponibles, uint8_t* clair, std::size_t place,
                                TAvancementLot& avancement);

// Whether the processor this process runs on has what a form needs: each
// form's file reads the features it needs itself.
using TProcesseurApte = bool (*)();

// One form of the kernel, filled by designated names in the form's file.
struct TFormeNoyau {
  const char* Nom;
  TProcesseurApte Requise;  // nullptr: every processor runs it
  TLectureParcours Parcours;       // how it reads the walk table
  TChiffrerLot ChiffrerLot;
  TDechiffrerLot DechiffrerLot;
  TChiffrerOctetsLot ChiffrerOctets;
  TDechiffrerOctetsLot DechiffrerOctets;
  TControleGrille Controle;

  // The processor runs it.
  bool Disponible() const { return Requise == nullptr || Requise(); }
};

// Every compiled form, in the order of RZQListeFormes.h, the portable one first.
std::span<const TFormeNoyau> FormesNoyau();
// The names of the compiled forms (of those this processor runs when
// disponiblesSeulement), in that order, joined by ", ".
std::string NomsFormesNoyau(bool disponiblesSeulement);
// The compiled form of that name, or nullptr.
const TFormeNoyau* FormeNoyauNommee(std::string_view nom);
// The form in use, picked at the first call (see above).
const TFormeNoyau& FormeNoyauEnUsage();
// Makes the kernel's callers use forme (a row of FormesNoyau) from their next
// batch on, unless they were given one of their own (TRZQGrille::UtiliserForme);
// raises Exception when this processor cannot run it. While no stream call runs.
void ChoisirFormeNoyau(const TFormeNoyau& forme);
// Raises Exception, naming the forms this processor runs, when it cannot run
// forme.
void ExigerDisponible(const TFormeNoyau& forme);

// The form in use: nullptr until FormeNoyauEnUsage picks it or
// ChoisirFormeNoyau sets it. Tests forget it (RZQCrochetTest.h), so that the
// next FormeNoyauEnUsage picks it again from RZQ_FORM.
class TChoixFormeNoyau {
  friend const TFormeNoyau& FormeNoyauEnUsage();
  friend void ChoisirFormeNoyau(const TFormeNoyau& forme);
  friend struct TAccesTest<TChoixFormeNoyau>;
  static inline std::atomic<const TFormeNoyau*> EnUsage{nullptr};
};

}  // namespace rzq
