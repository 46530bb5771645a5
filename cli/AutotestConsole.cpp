/*
 * Runs the self-test series for the console and turns the result into 0 or 1. The ordinary entry
 * and the test entry share one function and differ only in the hook, which is null for an ordinary
 * run.
 */
#include "AutotestConsole.h"

#include <string>
#include <utility>

#include "SortieLignes.h"

namespace rzq::cli {

namespace {

int Lancer(const TParametresAutotest& parametres, std::FILE* sortie,
           TSeriesAutotest::TCrochet* crochet, TProgression* progression) {
  // These closures hold parametres by reference, so it must outlive the run.
  TOptionsAutotest options{
      [&] { return parametres.NombreSeries; },
      [&] { return parametres.Methode; },
      [&] { return parametres.ModeSecurise; },
      [&] { return parametres.NbIterations; },
  };
  // Declared before autotest, whose line callback refers to it.
  TSortieLignes lignes(sortie);
  TSeriesAutotest autotest(std::move(options),
                           [&lignes](const std::string& ligne) { lignes(ligne); });
  // The hook is moved out of the caller's copy, so it serves one run.
  if (crochet != nullptr) autotest.TEST_DefinirCrochet(std::move(*crochet));
  autotest.DefinirProgression(progression);
  return autotest.Lancer().ToutReussi() ? 0 : 1;
}

}  // namespace

int LancerAutotestConsole(const TParametresAutotest& parametres, std::FILE* sortie,
                          TProgression* progression) {
  return Lancer(parametres, sortie, nullptr, progression);
}

int TEST_LancerAutotestConsole(const TParametresAutotest& parametres, std::FILE* sortie,
                               TSeriesAutotest::TCrochet crochet, TProgression* progression) {
  return Lancer(parametres, sortie, &crochet, progression);
}

}  // namespace rzq::cli
