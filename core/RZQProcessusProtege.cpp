#include "RZQProcessusProtege.h"

#include <sys/mman.h>
#include <sys/prctl.h>

#include <cstdio>
#include <cstring>

namespace rzq {

namespace {

// The main thread's stack, as the kernel maps it: the line "[stack]" of
// /proc/self/maps. The mapping keeps its flags as it grows down.
void ExclureLaPile() {
  std::FILE* cartes = std::fopen("/proc/self/maps", "re");
  if (cartes == nullptr) return;
  char ligne[512];
  while (std::fgets(ligne, sizeof ligne, cartes) != nullptr) {
    if (std::strstr(ligne, "[stack]") == nullptr) continue;
    unsigned long debut = 0, fin = 0;
    if (std::sscanf(ligne, "%lx-%lx", &debut, &fin) == 2 && fin > debut) {
      madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_DONTDUMP);
    }
    break;
  }
  std::fclose(cartes);
}

}  // namespace

void ProtegerProcessus() {
  ExclureLaPile();
#if !defined(__SANITIZE_ADDRESS__) && !defined(RZQ_DEVELOPER_CORES)
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

bool ProcessusProtege() {
  return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace rzq
