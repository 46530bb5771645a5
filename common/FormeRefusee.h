// The stream kernel's form, picked as every program picks it at its start,
// and why RZQ_FORM was refused in the words that rzq and both windows show.
// Free function; any thread, before any stream call.
#pragma once

#include <string>

namespace rzq {

// Picks the form in use (FormeNoyauEnUsage). Returns an empty text when a form
// is in use; otherwise why RZQ_FORM was refused, its value cut as the core
// quotes it (24 bytes) and shown escaped as every outside text is
// (TexteAffichable: \x1B for ESC, \x0A for a line feed), so that it can
// neither act on a terminal nor break a line, nor run off a box's edge.
std::string FormeNoyauRefusee();

}  // namespace rzq
