#include "RZQProcesseur.h"

namespace rzq {

// Built at first use: the features are read then, whatever the order in which
// the program's static objects are built.
const TProcesseur& Processeur() {
  static const TProcesseur processeur = [] {
    TProcesseur p;
#if defined(__x86_64__)
    __builtin_cpu_init();
    p.Avx2 = __builtin_cpu_supports("avx2") != 0;
    p.Avx512Bw = __builtin_cpu_supports("avx512bw") != 0;
    p.Avx512Vbmi =
        __builtin_cpu_supports("avx512f") && p.Avx512Bw && __builtin_cpu_supports("avx512vbmi");
#endif
    return p;
  }();
  return processeur;
}

}  // namespace rzq
