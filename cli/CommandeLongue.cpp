/*
 * Runs a long command's steps in order, from parsing to exit status, and gives a stopped run one
 * common way out. The stop handlers are installed when emplace builds the TCommandeLongue, so a
 * command that ends in Analyser leaves without them.
 */
#include "CommandeLongue.h"

#include "RZQSuivi.h"
#include "Tableau.h"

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

int LancerCommandeLongue(TEtapesCommande& etapes, const QStringList& arguments) {
  if (const auto fin = etapes.Analyser(arguments)) return *fin;
  TEtapesCommande::TLigne ligne = etapes.Ligne();
  TCommandeLongue& longue =
      etapes.Longue.emplace(ligne.Silencieux, std::move(ligne.Texte), ligne.Regle);
  etapes.Preparer(longue);
  try {
    return etapes.Executer(longue);
  } catch (const EInterruption& e) {
    // Comes first because it may still write results. An exception thrown here would replace the
    // stop: neither the stop line nor the rethrow below would be reached.
    etapes.Interrompue();
    if (!etapes.JournalArret()) {
      // No log to hold the stop line: it goes to standard error.
      EcrireErreur(longue.Erreurs(),
                   QStringLiteral("rzq %1 : %2%3\n")
                       .arg(QString::fromUtf8(etapes.Commande), QString::fromUtf8(e.what()),
                            etapes.PrecisionArret()));
    }
    throw;
  }
}

}  // namespace rzq::cli
