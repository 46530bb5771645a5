// The processor's features that the core's compiled forms need: read once,
// at first use, for the stream kernel and the grid check alike.
#pragma once

namespace rzq {

struct TProcesseur {
  bool Avx2 = false;
  bool Avx512Bw = false;
  bool Avx512Vbmi = false;  // with AVX-512 F and BW, which its form also needs
};

// The features of the processor this process runs on.
const TProcesseur& Processeur();

}  // namespace rzq
