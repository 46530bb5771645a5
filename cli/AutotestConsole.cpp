/*
 * Runs the self-test series with fixed parameters and reduces the outcome to 0 or 1.
 */
#include "AutotestConsole.h"

#include <string>
#include <utility>

#include "SortieLignes.h"

namespace rzq::cli {

int LancerAutotestConsole(const TParametresAutotest& parametres, std::FILE* sortie,
                          TProgression* progression) {
  TOptionsAutotest options{
      [&] { return parametres.NombreSeries; },
      [&] { return parametres.Methode; },
      [&] { return parametres.ModeSecurise; },
      [&] { return parametres.NbIterations; },
  };
  TSortieLignes lignes(sortie);
  // Declared after lignes, which its callback holds by reference, so the run is destroyed first.
  // The option callbacks likewise refer to parametres, which outlives this call.
  TSeriesAutotest autotest(std::move(options),
                           [&lignes](const std::string& ligne) { lignes(ligne); });
  autotest.TEST_Injection = parametres.TEST_Injection;
  autotest.DefinirProgression(progression);
  return autotest.Lancer().ToutReussi() ? 0 : 1;
}

}  // namespace rzq::cli
