// rzq version (and rzq --version): the version of the program.
#include <QStringList>
#include <cstdio>

#include "Commandes.h"
#include "RZQVersion.h"

namespace rzq::cli {

int Version(const QStringList& arguments) {
  if (arguments.size() > 2) {
    std::fprintf(stderr, "rzq version : argument inattendu « %s »\n",
                 qUtf8Printable(arguments.at(2)));
    return 2;
  }
  if (sizeof(RZQ_REVISION) > 1) {
    std::printf("rzq %s (révision %s)\n", RZQ_VERSION, RZQ_REVISION);
  } else {
    std::printf("rzq %s\n", RZQ_VERSION);
  }
  return 0;
}

}  // namespace rzq::cli
