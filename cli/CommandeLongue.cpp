/*
 * Defines the quiet option once, so that commands share its names and help text.
 */
#include "CommandeLongue.h"

namespace rzq::cli {

QCommandLineOption TCommandeLongue::OptionSilence() {
  return QCommandLineOption(
      {"q", "quiet"},
      "N'affiche pas l'avancement (affiché sinon sur la sortie d'erreur quand c'est un "
      "terminal).");
}

}  // namespace rzq::cli
