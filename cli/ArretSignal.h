// TArretParSignal: SIGINT, SIGTERM and SIGHUP (the terminal closed) stop a
// command's run cleanly.
//
// While an instance lives, the first of those signals asks the given
// TProgression to stop (TProgression::Arreter, one lock-free atomic store,
// safe in a signal handler) and records which signal came. The run then stops
// at its next check, writes its stop line and its clean-up lines, and the
// command exits with StatutArret(): 130 after SIGINT, 143 after SIGTERM, 129
// after SIGHUP, the statuses a shell gives a process that such a signal ended.
//
// One request often comes as several signals: timeout sends SIGTERM to the
// process and then to its group, a service manager signals every process of
// its unit, a terminal's Ctrl-C reaches the whole foreground group. Any of the
// three signals that comes within kDelaiMemeDemande of the first is the same
// request and changes nothing. One that comes later is the user asking again:
// it ends the process at once by the signal's default action, once the
// progress line is erased, for a run that cannot reach its next check (a read
// blocked on a pipe). With SA_RESTART, a write to a slow pipe resumes rather
// than failing, so the log loses nothing. SIGPIPE is left alone: a reader
// that closes the pipe still ends the process silently (no progress line is
// drawn while standard output is a pipe).
//
// A signal that the process was started with ignored (nohup's SIGHUP, a
// shell's SIGINT for a background job) stays ignored: no handler goes over it.
//
// One instance at a time, created and destroyed on the command's thread; the
// destructor restores the previous handlers.
#pragma once

#include <chrono>
#include <csignal>

#include "RZQProgression.h"

namespace rzq::cli {

class TArretParSignal {
 public:
  // Longer than any delay between two deliveries of one request, shorter
  // than a person takes to see that a stop did not come and ask again.
  static constexpr std::chrono::milliseconds kDelaiMemeDemande{500};

  explicit TArretParSignal(TProgression& progression);
  ~TArretParSignal();
  TArretParSignal(const TArretParSignal&) = delete;
  TArretParSignal& operator=(const TArretParSignal&) = delete;

 private:
  struct sigaction AncienInt {};
  struct sigaction AncienTerm {};
  struct sigaction AncienHup {};
};

// The exit status of a run that a stop ended: 128 + the signal that the last
// TArretParSignal recorded; 130 (as for SIGINT) when none came.
int StatutArret();

}  // namespace rzq::cli
