// The kernel's byte-test passes: the self-test's byte loop (encode one plain
// byte, pad its block to a 4-byte window with drawn bytes, decode the window,
// check the byte and the length) as two passes over many iterations, beside
// the stream batches, in every form of the kernel (RZQNoyau.h):
// - the encoder's pass makes every draw and writes each iteration's plain
//   byte, block length and window;
// - the decoder's pass reads them back on its own state, and makes no draw.
// So the decoder's pass may run on another thread, one lot behind the
// encoder's (RZQBoucleOctets.h). Both grids keep their own state and their
// own evolution; neither is ever derived from the other. Like the stream
// kernel, a form runs only on sound grids and includes neither the encoder,
// the decoder nor the grid.
//
// An iteration draws, in this order: the plain byte (Tiree source only,
// Hasard(256)), the encoder's method slot (Hasard(5)) and the method's
// offsets, then one Hasard(256) for each window byte past the block.
#pragma once

#include <cstdint>

#include "RZQEtatNoyau.h"

namespace rzq {

class TIARand;

// Where the plain bytes come from.
enum class TSorteSource : uint8_t {
  Constante,   // Premier each time
  Tiree,       // Hasard(256) each time
  Croissante,  // Premier, Premier + 1, ... modulo 256
};

struct TSourceOctets {
  TSorteSource Sorte;
  uint8_t Premier;
};

// The same source k iterations later.
inline TSourceOctets Decaler(TSourceOctets source, uint32_t k) {
  if (source.Sorte == TSorteSource::Croissante) {
    source.Premier = static_cast<uint8_t>(source.Premier + k);
  }
  return source;
}

// An iteration encoded and not yet decoded: its plain byte, its block's
// length and its window (the block, then the fill bytes).
struct TOctetEnSuspens {
  uint8_t Clair;
  uint8_t Emis;
  uint8_t Fenetre[4];
};

enum class TArretOctets : uint8_t {
  Aucun,             // every iteration done
  Fenetre,           // decoder: the next window fits no method, or gives
                     // another byte or another length
  ControleChiffre,   // encoder: the next iteration failed the secure check
  ControleDechiffre  // decoder: the next iteration failed the secure check
};

struct TAvancementOctets {
  uint32_t Faites = 0;  // iterations done whole
  TArretOctets Arret = TArretOctets::Aucun;
};

// The encoder's pass: at most n iterations on the encoder's state chiffre
// (generateur, numeros and comptes as for the stream batches), written to
// iterations[0..n).
// Stops when the secure check fails (Arret ControleChiffre): that iteration
// is drawn, counted and evolved, its state written back, its fill bytes not
// drawn.
using TChiffrerOctetsLot = void (*)(const TEtatNoyau& chiffre, TIARand& generateur,
                                    const uint8_t* numeros, uint64_t* comptes, TSourceOctets source,
                                    uint32_t n, TOctetEnSuspens* iterations,
                                    TAvancementOctets& avancement);

// The decoder's pass over iterations[0..n) on the decoder's state dechiffre.
// Stops before an iteration whose window does not give back its plain byte
// and length (Arret Fenetre: the decoder as it was before it), or after the
// evolution that fails the secure check (ControleDechiffre: that state
// written back).
using TDechiffrerOctetsLot = void (*)(const TEtatNoyau& dechiffre,
                                      const TOctetEnSuspens* iterations, uint32_t n,
                                      TAvancementOctets& avancement);

}  // namespace rzq
