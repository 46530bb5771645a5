// The system's reason for a failure, in French, for the messages that show it
// ("… : <raison>"). Free function, no state; anyone may call it.
#pragma once

#include <string>

namespace rzq {

// The French words for errno value erreur: a table of the errors a user meets
// (a missing file, a right refused, a full disk…), strerror for the rest.
std::string RaisonSysteme(int erreur);

}  // namespace rzq
