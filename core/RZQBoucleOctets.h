// TBoucleOctets: the self-test's byte loop on an encoder and a decoder.
//
// Each iteration encodes one plain byte, pads its block to a 4-byte window
// with Hasard(256) draws and decodes the window (RZQNoyauOctets.h states the
// draws and their order). While both grids are sound the byte-test kernel of
// the form in use runs the iterations, a lot at a time: the encoder's pass on
// the calling thread, which alone draws, and the decoder's pass one lot
// behind it on a thread of its own when the process may run on two
// processors. Before each lot the encoder's state and the generator's are set
// aside; when the decoder stops inside a lot, the encoder goes back to that
// lot's start and runs again up to the iteration that stopped it, so that the
// draws, the counts and both states are those of the iterations run one
// after the other, whatever ran ahead.
//
// Otherwise (a grid the kernel cannot run on) the next iteration is encoded
// byte by byte. Either way, the iteration that does not pass is handed back
// encoded, with its window, for the caller to decode byte by byte and judge,
// so that every report and every state left behind is the per-byte path's.
// Called by the self-test run (selftest/), one loop at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "noyau/RZQNoyauOctets.h"

namespace rzq {

// Whether this process may run on two processors or more.
bool DeuxProcesseurs();

struct TReglageBoucle {
  uint32_t Lot = 1024;  // iterations handed over at a time (at least 1)
  bool DeuxFils = DeuxProcesseurs();
};

class TBoucleOctets {
 public:
  // Called on the calling thread after each lot that both passes finished,
  // with the number of its iterations done whole. May raise (a stop): both
  // passes then end, the decoder's thread is joined, and the error passes
  // on, the grids left wherever the passes stood.
  using TApresLot = std::function<void(uint32_t faites)>;

  // Runs at most n iterations with plain bytes from source. Returns the
  // number done; when fewer than n, the next one is encoded and waits in
  // suspens. Raises the errors of the per-byte encoder, and a grid's report
  // when its secure check fails.
  static uint32_t Executer(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre, TSourceOctets source,
                           uint32_t n, TOctetEnSuspens& suspens, const TApresLot& apresLot = {},
                           TReglageBoucle reglage = {});
};

}  // namespace rzq
