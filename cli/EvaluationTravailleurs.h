// The worker processes of `rzq evaluate`, and what they say.
//
// The generator is one per process, so each key is measured in a process of
// its own making: a worker is this program again (/proc/self/exe) started as
// `rzq evaluate --worker` with the run's options, so that its draws are
// exactly those of `rzq stats --seed K` for each key K. The parent sends key
// numbers, one per line, on the worker's standard input; the worker answers
// each with its lines (TexteMesure) on its standard output, in the order
// asked, and ends at the end of its input. Workers ignore SIGINT (the
// terminal sends it to the whole group): the parent decides, and ends them
// with SIGTERM; a worker whose parent dies gets SIGTERM from the system.
//
// TTravailleurs is owned by the command's thread: its destructor ends every
// worker still running and waits for each, however the run ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RZQEvaluation.h"
#include "RZQProgression.h"

namespace rzq::cli {

// One key's measure as lines of text (p-values written exactly), and back.
std::string TexteMesure(const stats::TMesureCle& mesure);
// Reads one line into mesure; true once the key's last line came. Raises
// Exception on a line that does not parse.
bool LireLigneMesure(const std::string& ligne, stats::TMesureCle& mesure);

// The worker's side: numbers on standard input, lines on standard output.
int TravaillerEvaluation(const stats::TPlanEvaluation& plan);

class TTravailleurs {
 public:
  using TRecu = std::function<void(const stats::TMesureCle&)>;

  // Starts nombre workers with these arguments (after the program's name).
  TTravailleurs(int nombre, const std::vector<std::string>& arguments);
  ~TTravailleurs();
  TTravailleurs(const TTravailleurs&) = delete;
  TTravailleurs& operator=(const TTravailleurs&) = delete;

  // Measures the keys numbered [debut, fin), recu called on this thread for
  // each as it comes; progression hears of each key and may stop the run
  // (EInterruption, the workers then ended by the destructor). Raises
  // Exception when a worker fails.
  void Mesurer(std::uint64_t debut, std::uint64_t fin, TProgression& progression,
               const TRecu& recu);

  // The workers' process ids, while they run (for tests and reports).
  std::vector<pid_t> Pids() const;

 private:
  struct TTravailleur {
    pid_t Pid = -1;
    int Canal = -1;  // both ways: its standard input and output
    std::string Recus;
    stats::TMesureCle EnCours;
    int Demandees = 0;
  };
  void Terminer(bool forcer);
  std::vector<TTravailleur> Liste;
};

// Processors this process may run on.
int ProcesseursPermis();

}  // namespace rzq::cli
