#include "CommandeLongue.h"

namespace rzq::cli {

QCommandLineOption TCommandeLongue::OptionSilence(TRegleLigne regle) {
  return QCommandLineOption(
      {"q", "quiet"},
      regle == TRegleLigne::SortieQuelconque
          ? QStringLiteral("N'affiche pas l'avancement (affiché sinon sur la sortie d'erreur "
                           "quand c'est un terminal, quelle que soit la sortie standard).")
          : QStringLiteral("N'affiche pas l'avancement (affiché sinon sur la sortie d'erreur "
                           "quand c'est un terminal et que la sortie standard n'est ni un tube "
                           "ni une socket)."));
}

}  // namespace rzq::cli
