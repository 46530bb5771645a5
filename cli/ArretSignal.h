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
// A second signal ends the process at once by the signal's default action,
// once the progress line is erased, for a run that cannot reach its next
// check (a read blocked on a pipe). With SA_RESTART, a write to a slow
// pipe resumes rather than failing, so the log loses nothing. SIGPIPE is left
// alone: a reader that closes the pipe still ends the process silently (no
// progress line is drawn while standard output is a pipe).
//
// One instance at a time, created and destroyed on the command's thread; the
// destructor restores the previous handlers.
#pragma once

#include <csignal>

#include "RZQProgression.h"

namespace rzq::cli {

class TArretParSignal {
 public:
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
