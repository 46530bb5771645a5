#include <cstdio>

#include "Commandes.h"

namespace rzq::cli {

int FileTest(const QStringList&) {
  std::fputs("rzq : commande pas encore disponible\n", stderr);
  return 2;
}

}  // namespace rzq::cli
