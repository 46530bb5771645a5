// TBoucleOctets: the self-test's byte loop on an encoder and a decoder.
//
// Each iteration encodes one plain byte, pads its block to a 4-byte window
// with Hasard(256) draws and decodes the window (RZQNoyauOctets.h states the
// draws and their order). While both grids are sound the byte-test kernel of
// the form in use runs the iterations; otherwise they are encoded byte by
// byte. Either way, the iteration that does not pass is handed back encoded,
// with its window, for the caller to decode byte by byte and judge, so that
// every report and every state left behind is the per-byte path's. Called by
// the self-test run (selftest/), one thread at a time.
#pragma once

#include <cstdint>

#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "noyau/RZQNoyauOctets.h"

namespace rzq {

class TBoucleOctets {
 public:
  // Runs at most n iterations with plain bytes from source. Returns the
  // number done; when fewer than n, the next one is encoded and waits in
  // suspens. Raises the errors of the per-byte encoder, and a grid's report
  // when its secure check fails.
  static uint32_t Executer(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre, TSourceOctets source,
                           uint32_t n, TOctetEnSuspens& suspens);
};

}  // namespace rzq
