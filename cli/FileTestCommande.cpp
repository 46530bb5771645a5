// rzq filetest: the file tester's run without a window, its log on standard
// output.
#include <QCommandLineParser>
#include <QStringList>
#include <string>

#include "Arguments.h"
#include "CommandeLongue.h"
#include "Commandes.h"
#include "Options.h"
#include "RZQFileTestRun.h"
#include "SortieLignes.h"

namespace rzq::cli {

namespace {

constexpr const char* kCommande = "filetest";
constexpr const char* kDescription =
    "Chiffre un fichier dans un flux en mémoire, déchiffre ce flux dans un autre et compare "
    "le résultat au fichier ; écrit le journal du test sur la sortie standard.\n"
    "Statut de sortie : 0 si le flux décodé est identique au fichier, 1 s'il en diffère, "
    "2 sur une erreur ou un usage incorrect.";

}  // namespace

int FileTest(const QStringList& arguments) {
  QCommandLineParser analyseur;
  analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
  const TOptionsCommunes communes("un test");
  const QCommandLineOption silence = TCommandeLongue::OptionSilence();
  analyseur.addOptions({communes.Aide, communes.Graine, silence});
  analyseur.addPositionalArgument("FICHIER", "Le fichier à tester (lu seulement).");
  if (const auto fin =
          Analyser(analyseur, communes, arguments, kCommande, "rzq filetest [options] FICHIER")) {
    return *fin;
  }
  const QStringList fichiers = analyseur.positionalArguments();
  if (fichiers.isEmpty()) return Usage(kCommande, QStringLiteral("aucun fichier à tester"));
  if (fichiers.size() > 1) {
    return Usage(kCommande, QStringLiteral("argument inattendu « %1 »").arg(fichiers.at(1)));
  }
  if (const auto erreur = AppliquerGraine(analyseur, communes, kCommande)) return *erreur;

  // The name's bytes as typed, whatever their encoding.
  const std::string nom = OctetsArgument(fichiers.constFirst());
  TCommandeLongue longue(analyseur.isSet(silence));
  TSortieLignes sortie(longue.Sortie());
  const bool identique = TesterFichier(
      nom, [&sortie](const std::string& ligne) { sortie(ligne); }, {}, &longue.Progression());
  return identique ? 0 : 1;
}

}  // namespace rzq::cli
