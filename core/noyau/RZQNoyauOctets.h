// The byte-test kernel: the self-test's byte loop (encode one plain byte,
// pad its block to a 4-byte window with drawn bytes, decode the window, check
// the byte and the length) run for many iterations in one call, beside the
// stream kernel's batch contract (RZQNoyau.h) and in the same forms.
//
// An iteration draws, in this order: the plain byte (Tiree source only,
// Hasard(256)), the encoder's method slot (Hasard(5)) and the method's
// offsets, then one Hasard(256) for each window byte past the block. Both
// grids keep their own state and their own evolution; neither is ever derived
// from the other. Like the stream kernel, a form runs only on two sound grids
// and includes neither the encoder, the decoder nor the grid.
//
// A form stops at the first iteration that does not pass:
// - the decoder's window fits no method, or gives another byte or another
//   length: the iteration is left encoded (draws, count, evolution and check
//   done, fill bytes drawn) with its window in TOctetEnSuspens, the decoder
//   as it was before it; the caller decodes that window byte by byte, which
//   raises or reports exactly as the per-byte path does;
// - a secure check fails: that side's evolved state is written back (the
//   encoder's fill bytes are not drawn yet when the encoder's check fails)
//   and the caller raises that grid's report.
#pragma once

#include <cstdint>

#include "RZQNoyau.h"

namespace rzq {

// Where the plain bytes come from.
enum class ESourceOctets : uint8_t {
  Constante,   // Premier each time
  Tiree,       // Hasard(256) each time
  Croissante,  // Premier, Premier + 1, ... modulo 256
};

struct TSourceOctets {
  ESourceOctets Sorte;
  uint8_t Premier;
};

// An iteration encoded and not decoded: its plain byte, its block's length
// and its window (the block, then the fill bytes).
struct TOctetEnSuspens {
  uint8_t Clair;
  uint8_t Emis;
  uint8_t Fenetre[4];
};

enum class EArretOctets : uint8_t {
  Aucun,             // every iteration done
  Fenetre,           // the next one waits in Suspens
  ControleChiffre,   // the next one failed the encoder's secure check
  ControleDechiffre  // the next one failed the decoder's secure check
};

struct TAvancementOctets {
  uint32_t Faites = 0;  // iterations done whole
  EArretOctets Arret = EArretOctets::Aucun;
  TOctetEnSuspens Suspens{};
};

// n iterations on the encoder's state chiffre (numeros and comptes as for
// TChiffrerLot) and the decoder's state dechiffre, each side checked after
// every evolution when its Securise is set.
using TTesterOctetsLot = void (*)(const TEtatNoyau& chiffre, const uint8_t* numeros,
                                  uint64_t* comptes, const TEtatNoyau& dechiffre,
                                  TSourceOctets source, uint32_t n, TAvancementOctets& avancement);

// The byte-test kernel of a form; the form's ParcoursComposes says whether
// both states need their composed walks.
TTesterOctetsLot TesterOctetsLot(EFormeFlux forme);

}  // namespace rzq
