// A C stream on an anonymous temporary file, for the tests of what a command
// writes to its standard output or standard error.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace rzq::test {

class TFluxTemporaire {
 public:
  TFluxTemporaire() : Flux(std::tmpfile()) {
    if (Flux == nullptr) throw std::runtime_error("tmpfile");
  }
  ~TFluxTemporaire() { std::fclose(Flux); }
  TFluxTemporaire(const TFluxTemporaire&) = delete;
  TFluxTemporaire& operator=(const TFluxTemporaire&) = delete;

  std::FILE* Flux;

  // Everything written so far.
  std::string Lire() const {
    std::fflush(Flux);
    std::rewind(Flux);
    std::string texte;
    char tampon[4096];
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, Flux)) > 0;) {
      texte.append(tampon, n);
    }
    return texte;
  }
};

}  // namespace rzq::test
