// TProgression: how far a run has gone, and the request to stop it.
//
// Shared by the programs' runs and their front ends. The run, on the thread
// that does the work, states the size of its work (Commencer, AjouterTotal)
// and reports what it has done between batches (Avancer; the core's stream
// loops call it through TSuivi). A front end reads the figures from any other
// thread (a window's timer, the terminal's progress line) and asks for a stop
// from any thread or from a signal handler (Arreter: one lock-free atomic
// store). The next Avancer or VerifierArret on the working thread then raises
// EInterruption, which leaves through every clean-up as an error would.
//
// Units are the run's own (bytes for the file test, iterations for the
// self-test); the figures are counts, never key material.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "RZQCrochetTest.h"
#include "RZQSuivi.h"

namespace rzq {

class TProgression final : public TSuivi {
 public:
  using THorloge = std::chrono::steady_clock;

  // Working thread. A new run: nothing done yet out of total, the clock starts.
  // A stop asked before the run began still stops it at its first check.
  void Commencer(std::uint64_t total) {
    Fait.store(0, std::memory_order_relaxed);
    Total.store(total, std::memory_order_relaxed);
    DebutNs.store(MaintenantNs(), std::memory_order_relaxed);
  }
  // Working thread: the run learned of more work (for example a series count
  // raised while it runs).
  void AjouterTotal(std::uint64_t n) { Total.fetch_add(n, std::memory_order_relaxed); }
  // Working thread: the work left is now reste units (the run learned that a
  // count it had estimated changed).
  void DefinirReste(std::uint64_t reste) {
    Total.store(Fait.load(std::memory_order_relaxed) + reste, std::memory_order_relaxed);
  }
  // Working thread, or a thread that does part of its work (the decoder of a
  // round trip on two threads): n more units done, then the stop check.
  void Avancer(std::uint64_t n) override {
    Fait.fetch_add(n, std::memory_order_relaxed);
    TEST_Ralenti();
    VerifierArret();
  }
  // Working thread, or a thread that does part of its work: raises
  // EInterruption when a stop was asked.
  void VerifierArret() const {
    if (ArretDemande()) throw EInterruption();
  }

  // Any thread, or a signal handler.
  void Arreter() noexcept { Arret.store(true, std::memory_order_relaxed); }
  bool ArretDemande() const noexcept { return Arret.load(std::memory_order_relaxed); }
  // Clears a stop request, before a new run of the same front end.
  void Rearmer() noexcept { Arret.store(false, std::memory_order_relaxed); }

  // Any thread: the figures so far.
  std::uint64_t UnitesFaites() const { return Fait.load(std::memory_order_relaxed); }
  std::uint64_t UnitesTotales() const { return Total.load(std::memory_order_relaxed); }
  // Share done, 0 to 1 (0 while the total is unknown).
  double Part() const {
    const std::uint64_t total = UnitesTotales();
    return total == 0
               ? 0.0
               : static_cast<double>(std::min(UnitesFaites(), total)) / static_cast<double>(total);
  }
  // Any thread: the clock of Secondes skips a pause during which the run could
  // not work (the process was stopped).
  void SauterPause(THorloge::duration pause) {
    DebutNs.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count(),
                      std::memory_order_relaxed);
  }
  // Seconds since Commencer, less the pauses skipped.
  double Secondes() const {
    return static_cast<double>(MaintenantNs() - DebutNs.load(std::memory_order_relaxed)) * 1e-9;
  }

  // Seam (RZQCrochetTest.h): called on the thread of each Avancer, before the
  // stop check, to make a small run last.
  TCrochetTest<> TEST_Ralenti;

 private:
  static std::int64_t MaintenantNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(THorloge::now().time_since_epoch())
        .count();
  }

  std::atomic<std::uint64_t> Fait{0};
  std::atomic<std::uint64_t> Total{0};
  std::atomic<std::int64_t> DebutNs{MaintenantNs()};
  std::atomic<bool> Arret{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "Arreter runs in signal handlers");
};

}  // namespace rzq
