// MesurerVitesse: how fast one encoder set-up encrypts and decrypts, for
// `rzq speed`. Free of Qt so that tests call it directly.
//
// One measure (a row of the speed table) owns a fresh encoder and a decoder in
// phase with it, 1 MiB of random plain bytes drawn from the process-wide
// generator before any clock starts, and the cipher bytes of one round. The
// encoder cycles the plain bytes through ChiffrerFlux, 64 KiB at a time, until
// the requested seconds of encryption have passed; the decoder then decrypts
// everything that was encrypted, timed on its own, and every decoded byte is
// compared with the byte that was encrypted. The clock is the thread's
// processor time (CLOCK_THREAD_CPUTIME_ID), read around the core's calls
// only: draws, allocation, page first-touch and the comparison stay outside
// it, and so does any time the process was stopped or waited for a processor.
//
// To keep memory bounded on long measures, the cipher bytes are held for at
// most OctetsParTour plain bytes: past that the measure goes in rounds
// (encrypt a round, decrypt it, go on), which changes no figure but the memory
// used. Plain, cipher and decoded bytes are wiped when the measure ends,
// however it ends.
//
// Single-threaded; draws from the process-wide generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "RZQChiffre.h"
#include "RZQCrochetTest.h"
#include "RZQDechiffre.h"
#include "RZQSuivi.h"
#include "noyau/RZQNoyau.h"

namespace rzq {

// Plain bytes held per round (their cipher bytes take up to 4 times as much).
inline constexpr std::uint64_t kOctetsParTour = std::uint64_t{32} << 20;

// What one row asks for.
struct TDemandeVitesse {
  int Methode = 0;            // 0: the five at random for each byte; 1..5: that method alone
  bool ModeSecurise = false;  // set on both the encoder and the decoder
  double Secondes = 1.0;      // encryption time (processor time) to reach, about
  std::uint64_t OctetsParTour = kOctetsParTour;  // smaller in tests, to run several rounds
  const TFormeNoyau* Forme =
      nullptr;  // the kernel's form (a row of FormesNoyau); none: the one in use
  // Seam (RZQCrochetTest.h): called once the decoder is in phase, before any
  // byte, where it may damage either side.
  TCrochetTest<void(TRZQChiffre&, TRZQDechiffre&)> TEST_EnPhase = {};
};

// What one row measured.
struct TMesureVitesse {
  TDemandeVitesse Demande;
  const TFormeNoyau* Forme = nullptr;   // the form that ran
  std::uint64_t OctetsClairs = 0;      // plain bytes encrypted
  std::uint64_t OctetsChiffres = 0;    // cipher bytes they gave
  std::uint64_t OctetsDechiffres = 0;  // plain bytes decrypted before the end or a failure
  double SecondesChiffrement = 0;
  double SecondesDechiffrement = 0;
  // True when the decoder gave back every encrypted byte. When false, Echec
  // says where it went wrong (the decoder's message, or the first differing
  // byte) and the decryption figures cover what was decrypted up to there.
  bool RetourIdentique = false;
  std::string Echec;

  // Plain megabytes (10^6 bytes) per second.
  double ChiffrementMoS() const;
  double DechiffrementMoS() const;
  double AllerRetourMoS() const;  // plain bytes / (encryption + decryption time)
  double OctetsChiffresParOctet() const;
};

// One row, run by an encoder and a decoder of its own in the form asked for
// (the form in use stays as it was). suivi, when given, hears after each 64 KiB step, outside
// the clock, of the microseconds of work just timed; it may stop the measure
// by raising EInterruption. A decoder error counts as a round trip that did
// not come back; any other error (memory exhausted, the encoder's secure-mode
// check, a form this processor cannot run) passes to the caller once
// everything is wiped.
TMesureVitesse MesurerVitesse(const TDemandeVitesse& demande, TSuivi* suivi = nullptr);

// The most that one row's buffers lock (the plain bytes, the cipher bytes of
// one round of kOctetsParTour plain bytes, the decoded bytes), beyond its
// encoder and decoder: the largest need of locked memory of any command.
std::size_t OctetsVerrouillesVitesse();

}  // namespace rzq
