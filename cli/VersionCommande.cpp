// rzq version (and rzq --version): the version of the program, and the forms
// of the stream kernel that this processor runs, with the one in use.
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <string>

#include "CommandeLongue.h"
#include "Commandes.h"
#include "Options.h"
#include "RZQTools.h"
#include "RZQVersion.h"
#include "TexteOctets.h"
#include "noyau/RZQNoyau.h"

namespace rzq::cli {

int Version(const QStringList& arguments) {
  QCommandLineParser analyseur;
  analyseur.setApplicationDescription(
      QStringLiteral("Affiche la version de rzq et, quand la construction la connaît, la "
                     "révision des sources."));
  const TOptionsCommunes communes("");
  // Taken as every command takes it; the version has no progress to hide.
  analyseur.addOptions({communes.Aide, TCommandeLongue::OptionSilence()});
  if (const auto fin =
          Analyser(analyseur, communes, arguments, "version", "Usage: rzq version [options]")) {
    return *fin;
  }
  if (const auto erreur = RefuserArguments(analyseur, "version")) return *erreur;
  if (sizeof(RZQ_REVISION) > 1) {
    std::printf("rzq %s (révision %s)\n", RZQ_VERSION, RZQ_REVISION);
  } else {
    std::printf("rzq %s\n", RZQ_VERSION);
  }
  std::string formes;
  for (const TFormeFlux& f : FormesFlux()) {
    if (f.Disponible) formes += (formes.empty() ? "" : ", ") + std::string(f.Nom);
  }
  try {
    std::printf("Formes du noyau de flux : %s (en usage : %s)\n", formes.c_str(),
                FormeFluxEnUsage().Nom);
  } catch (const Exception& e) {
    // The value comes from outside: shown escaped.
    std::printf("Formes du noyau de flux : %s (aucune en usage : %s)\n", formes.c_str(),
                TexteAffichable(e.what()).c_str());
  }
  return 0;
}

}  // namespace rzq::cli
