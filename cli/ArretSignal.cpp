#include "ArretSignal.h"

#include <atomic>

#include "ProgressionTerminal.h"

namespace rzq::cli {

namespace {

std::atomic<TProgression*> gProgression{nullptr};
// Atomics rather than volatile: the handler may run on any of the process's
// threads (the progress line has one).
std::atomic<int> gSignal{0};
static_assert(std::atomic<TProgression*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void Intercepter(int signal) {
  int aucun = 0;
  if (!gSignal.compare_exchange_strong(aucun, signal, std::memory_order_relaxed)) {
    // A second signal: the progress line goes, then the signal's default
    // action ends the process once this handler returns.
    TProgressionTerminal::EffacerDepuisUnSignal();
    std::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  if (TProgression* progression = gProgression.load(std::memory_order_relaxed)) {
    progression->Arreter();
  }
}

void Installer(int signal, struct sigaction& ancien) {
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
