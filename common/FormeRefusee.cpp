/*
 * Asks the core for its form and turns an Exception it raises into displayable text.
 */
#include "FormeRefusee.h"

#include "RZQBase.h"
#include "TexteOctets.h"
#include "noyau/RZQNoyau.h"

namespace rzq {

std::string FormeNoyauRefusee() {
  try {
    FormeNoyauEnUsage();
    return {};
  } catch (const Exception& e) {
    return TexteAffichable(e.what());
  }
}

}  // namespace rzq
