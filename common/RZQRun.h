// What the two runs (the self-test series and the file test) share around
// their work: the log sink, the separator, the elapsed time in ticks, the
// closing line, and the clean-up that runs however the work ends.
//
// Used by RZQSelfTestRun and RZQFileTestRun on the thread that runs them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "RZQSuivi.h"
#include "RZQTools.h"

namespace rzq {

// Receives one log line per call, without its line end, in UTF-8.
using TTrace = std::function<void(const std::string& ligne)>;

// Writes a line of 100 hyphen-minus characters.
void Separateur(const TTrace& trace);

// Milliseconds since construction, as the signed 32-bit difference of two
// GetTickCount ticks (the figure the closing lines show).
class TChronometre {
 public:
  TChronometre() : Debut(GetTickCount()) {}
  int32_t Millisecondes() const { return static_cast<int32_t>(GetTickCount() - Debut); }

 private:
  uint32_t Debut;
};

// The separator, then « Terminé en Nms - Libération des objets ».
void LigneLiberation(const TTrace& trace, const TChronometre& chrono);

// Runs travail and returns what it returns; cloture runs after it whatever way
// it ends, and an exception then leaves unchanged. A stop (EInterruption) runs
// arret first, so that the stop line comes before the clean-up lines.
template <typename TTravail, typename TCloture, typename TArret>
auto ExecuterPuisCloturer(TTravail&& travail, TCloture&& cloture, TArret&& arret)
    -> decltype(travail()) {
  const auto proteger = [&]() -> decltype(travail()) {
    try {
      return std::forward<TTravail>(travail)();
    } catch (const EInterruption&) {
      arret();
      cloture();
      throw;
    } catch (...) {
      cloture();
      throw;
    }
  };
  // Outside the try: a clean-up that raises must not run a second time.
  if constexpr (std::is_void_v<decltype(travail())>) {
    proteger();
    cloture();
  } else {
    auto resultat = proteger();
    cloture();
    return resultat;
  }
}

}  // namespace rzq
