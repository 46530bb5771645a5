// TSeriesAutotest: the self-test run, free of any window.
//
// A run is a number of series; each series builds a new encoder and decoder,
// puts the decoder in phase, checks the start and runs Test1..Test4 on them,
// stopping at the first failure. Every log line goes through Trace to the sink
// that the front end gives (the window's log box, or standard output), so the
// window and the command line write the same log.
//
// The options are read through TOptionsAutotest at the moments the run needs
// them: the series count at the start of the run and again whenever a line
// shows the total, the method and the secure mode at the start of each series,
// the iteration count when each test starts. A window supplies its live
// controls, the command line fixed values.
//
// Errors raised by the core pass through the clean-up of the test, of the
// series and of the run (with the lines these write) to the caller.
//
// Progress and stop: given a TProgression, a run states its total and reports
// its work in plain bytes that went through the cipher, encrypted and
// decrypted (each iteration of Test1..Test3 is one, reported after each lot of
// the byte loop; Test4's bytes as its decoder gives them back, from a thread
// of its own), and checks for a stop there and before each series. A stop writes
// « Test interrompu à la demande de l'utilisateur » where the run stood, then
// the clean-up lines an error raised at that point writes (the stopped series
// is not counted as passed), and leaves as EInterruption: the front end shows
// no error for it.
//
// The run works on one thread, which need not be the caller of the
// constructor: the options, the trace and the hook are called on it. Only the
// decoders work on a second thread (the byte tests' decoding pass in
// TBoucleOctets, Test4's in ChiffrerDechiffrer), which has ended when its test
// returns or raises. An instance may run any number of times, one run at a
// time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "RZQChiffre.h"
#include "RZQCrochetTest.h"
#include "RZQDechiffre.h"
#include "RZQProgression.h"
#include "RZQRun.h"

namespace rzq {

struct TOptionsAutotest {
  std::function<int32_t()> NombreSeries;  // count of series, also the total the lines show
  std::function<int()> Methode;           // 0: all five at random; 1..5: that method alone
  std::function<bool()> ModeSecurise;
  std::function<uint32_t()> NbIterations;  // iterations of each test
};

// What a run ends with.
struct TBilanAutotest {
  int32_t Reussies = 0;  // series that passed
  int32_t Lancees = 0;   // series run (the count read at the start)
  bool ToutReussi() const { return Reussies == Lancees; }
};

// Where a series stands when its seam TEST_Injection is called.
enum class TEtapeSerie {
  MiseEnPhase,  // the decoder has just copied the encoder, before the start check
  AvantTest1,   // each after its separator, before the test reads anything
  AvantTest2,
  AvantTest3,
  AvantTest4,
};

class TSeriesAutotest {
 public:
  using TPompe = std::function<void()>;
  using TCrochet = TCrochetTest<void(TEtapeSerie, TRZQChiffre&, TRZQDechiffre&)>;

  TSeriesAutotest(TOptionsAutotest options, TTrace trace, TPompe pompe = {});

  // The progress and stop of the next runs; nullptr (the default): none.
  void DefinirProgression(TProgression* progression) { Progression = progression; }

  // One run: the series one after the other, then the closing line. Raises
  // EInterruption after the clean-up lines when the run was stopped.
  TBilanAutotest Lancer();

  // Seam (RZQCrochetTest.h): called at each step TEtapeSerie names of every
  // series, where it may damage the encoder or the decoder.
  TCrochet TEST_Injection;

 private:
  // One series: true when the start check and the four tests passed.
  bool LancerSerie();
  bool DerouleSerie(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre);
  bool Test1(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre);  // the letter a, N times
  bool Test2(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre);  // N random bytes
  bool Test3(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre);  // 1, 2, .., 255, 0, 1, ..
  bool Test4(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre);  // N random bytes as streams

  void Trace(const std::string& texte);
  void Separateur();       // 100 hyphens
  void SeparateurSerie();  // 60 equals signs
  // Test number test (1..4) starts with n iterations: the work left is
  // re-estimated from it.
  void Prevoir(int test, uint32_t n);
  // Writes the stop line once per run.
  void SignalerArret();

  TOptionsAutotest Options;
  TTrace Sortie;  // never empty
  TPompe Pompe;
  TProgression* Progression = nullptr;
  int32_t SeriesApres = 0;  // series of the run still to come after this one
  bool ArretSignale = false;
};

}  // namespace rzq
