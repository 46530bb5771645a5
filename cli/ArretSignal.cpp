#include "ArretSignal.h"

#include <time.h>

#include <atomic>
#include <cstdint>

#include "ProgressionTerminal.h"

namespace rzq::cli {

namespace {

std::atomic<TProgression*> gProgression{nullptr};
// Atomics rather than volatile: the handler may run on any of the process's
// threads (the progress line has one).
std::atomic<int> gSignal{0};
static_assert(std::atomic<TProgression*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

// When the first signal came, on CLOCK_MONOTONIC (read safely in a handler).
std::atomic<int64_t> gPremierNs{0};
static_assert(std::atomic<int64_t>::is_always_lock_free);

int64_t MaintenantNs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

extern "C" void Intercepter(int signal) {
  const int64_t maintenant = MaintenantNs();
  int aucun = 0;
  if (!gSignal.compare_exchange_strong(aucun, signal, std::memory_order_relaxed)) {
    // Zero: the first handler has not stored its time yet (it runs on another
    // thread, or this signal interrupted it on this one), an instant ago.
    const int64_t premier = gPremierNs.load();
    if (premier == 0 ||
        std::chrono::nanoseconds(maintenant - premier) < TArretParSignal::kDelaiMemeDemande) {
      return;  // the same request again
    }
    // Asked again: the progress line goes, then the signal's default
    // action ends the process once this handler returns.
    TProgressionTerminal::EffacerDepuisUnSignal();
    std::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  gPremierNs.store(maintenant);
  if (TProgression* progression = gProgression.load(std::memory_order_relaxed)) {
    progression->Arreter();
  }
}

// ancien: the disposition found, restored by the destructor.
void Installer(int signal, struct sigaction& ancien) {
  sigaction(signal, nullptr, &ancien);
  if (ancien.sa_handler == SIG_IGN) return;  // ignored at start: stays so
  struct sigaction action {};
  action.sa_handler = Intercepter;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &ancien);
}

}  // namespace

TArretParSignal::TArretParSignal(TProgression& progression) {
  gSignal.store(0);
  gPremierNs.store(0);
  gProgression.store(&progression);
  Installer(SIGINT, AncienInt);
  Installer(SIGTERM, AncienTerm);
  Installer(SIGHUP, AncienHup);
}

TArretParSignal::~TArretParSignal() {
  sigaction(SIGINT, &AncienInt, nullptr);
  sigaction(SIGTERM, &AncienTerm, nullptr);
  sigaction(SIGHUP, &AncienHup, nullptr);
  gProgression.store(nullptr);
}

int StatutArret() {
  const int signal = gSignal.load(std::memory_order_relaxed);
  return 128 + (signal != 0 ? signal : SIGINT);
}

}  // namespace rzq::cli
