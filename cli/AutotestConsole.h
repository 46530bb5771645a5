// The self-test run without a window, as `rzq selftest` runs it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "RZQProgression.h"
#include "RZQSelfTestRun.h"

namespace rzq::cli {

// The options of a run, fixed before it starts.
struct TParametresAutotest {
  int32_t NombreSeries = 1;
  uint32_t NbIterations = 1000;
  int Methode = 0;
  bool ModeSecurise = true;
  TSeriesAutotest::TCrochet TEST_Injection =
      {};  // the run's seam (TSeriesAutotest::TEST_Injection)
};

// Runs the series, every line written and flushed to sortie as it comes.
// Returns 0 when every series passed, 1 when one failed. An error, a stop
// (EInterruption, with a progression) or a line that cannot be written
// (ESortieImpossible) leaves as an exception once the clean-up lines are
// written; Executer turns it into the exit status.
int LancerAutotestConsole(const TParametresAutotest& parametres, std::FILE* sortie,
                          TProgression* progression = nullptr);

}  // namespace rzq::cli
