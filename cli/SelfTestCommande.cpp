#include <cstdio>

#include "Commandes.h"

namespace rzq::cli {

int SelfTest(const QStringList&) {
  std::fputs("rzq : commande pas encore disponible\n", stderr);
  return 2;
}

}  // namespace rzq::cli
