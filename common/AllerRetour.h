// ChiffrerDechiffrer: a stream's round trip through an encoder and a decoder
// on two threads, over bounded memory. The file test (TesterFichier) and the
// self-test's stream test (TSeriesAutotest) run it.
//
// The encoder works on the calling thread and hands its cipher stream to the
// decoder, on a thread of its own, through a ring of fixed capacity
// (TFluxBorne): the cipher stream never lives whole in memory. Only the
// encoder draws from the generator, so the draws and the cipher stream are
// those of encrypting the whole source, then decrypting the cipher stream.
// A call owns the ring and the decoder's thread; the thread has ended before
// the call returns or raises.
//
// Stop: a stop through the progression ends both sides at once and leaves as
// EInterruption. The encoder checks it between its batches, either side while
// it waits on the other, and the decoder between its batches when it counts
// its bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>

#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "RZQProgression.h"

namespace rzq {

// What a failure of the decoder (an error raised while it decodes) does to
// the encoder.
enum class TSiDecodeurEchoue {
  // The encoder stops at once; the first failure of either side leaves.
  ArreterEncodeur,
  // The encoder goes on to the end of its source, making every draw it makes
  // alone, while the decoder reads and drops the rest of the cipher stream.
  // The encoder's failure leaves if it has one, else the decoder's: the one
  // that encrypting everything, then decrypting, would report.
  PoursuivreEncodeur,
};

struct TAllerRetour {
  std::size_t Capacite = 0;  // of the ring, in bytes
  TSiDecodeurEchoue SiDecodeurEchoue = TSiDecodeurEchoue::ArreterEncodeur;
  // True: the progression hears of every batch decoded, a unit per plain
  // byte that came back (the encoder's side only checks it for a stop).
  // False: it is only checked for a stop, and the caller counts its own units.
  bool CompterOctetsDecodes = false;
  // When given, runs on the calling thread once the encoder has read its
  // source to the end, before the decoder sees the end of the cipher stream.
  std::function<void()> FinChiffrement;
};

// encodeur encrypts source (from its current position to its end) and
// decodeur decrypts the cipher stream into destination; progression may be
// nullptr. The failure chosen by options.SiDecodeurEchoue leaves here.
void ChiffrerDechiffrer(TRZQChiffre& encodeur, TRZQDechiffre& decodeur, std::istream& source,
                        std::ostream& destination, TProgression* progression,
                        const TAllerRetour& options);

}  // namespace rzq
