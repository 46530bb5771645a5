/*
 * Sends fixed log lines through the caller's sink; the closing line reads the elapsed time after
 * its separator is out.
 */
#include "RZQRun.h"

namespace rzq {

void Separateur(const TTrace& trace) {
  trace(std::string(100, '-'));
}

void LigneLiberation(const TTrace& trace, const TChronometre& chrono) {
  Separateur(trace);
  trace("Terminé en " + std::to_string(chrono.Millisecondes()) + "ms - Libération des objets");
}

}  // namespace rzq
