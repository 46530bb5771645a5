// rzq filetest: the file tester's run without a window, its log on standard
// output.
#include <QCommandLineParser>
#include <QStringList>
#include <optional>
#include <string>

#include "Arguments.h"
#include "CommandeLongue.h"
#include "Commandes.h"
#include "Options.h"
#include "RZQFileTestRun.h"
#include "SortieLignes.h"

namespace rzq::cli {

namespace {

// Takes exactly one file name, seeds the shared generator if --seed is given, then lets
// TesterFichier do the work and turns its boolean into the exit status. Analyser has to succeed
// before Executer runs, because it fills nom. A value returned by Analyser is already the exit
// status, 0 after the help or 2 after a usage error, while nullopt means the run may start.
constexpr const char* kCommande = "filetest";
constexpr const char* kDescription =
    "Chiffre un fichier dans un flux en mémoire, déchiffre ce flux dans un autre et compare "
    "le résultat au fichier ; écrit le journal du test sur la sortie standard.\n"
    "Statut de sortie : 0 si le flux décodé est identique au fichier, 1 s'il en diffère, "
    "2 sur une erreur ou un usage incorrect.";

// The file test: the run's log holds its stop line.
class TFileTest final : public TEtapesCommande {
 public:
  TFileTest() : TEtapesCommande(kCommande) {}

  std::optional<int> Analyser(const QStringList& arguments) override {
    analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
    analyseur.addOptions({communes.Aide, communes.Graine, silence});
    analyseur.addPositionalArgument("FICHIER", "Le fichier à tester (lu seulement).");
    if (const auto fin = rzq::cli::Analyser(analyseur, communes, arguments, kCommande,
                                            "rzq filetest [options] FICHIER")) {
      return *fin;
    }
    const QStringList fichiers = analyseur.positionalArguments();
    if (fichiers.isEmpty()) return Usage(kCommande, QStringLiteral("aucun fichier à tester"));
    // The first surplus name is the one reported: given a b c, the message quotes b.
    if (fichiers.size() > 1) {
      return Usage(kCommande, QStringLiteral("argument inattendu « %1 »").arg(fichiers.at(1)));
    }
    // Seeding waits until the names are accepted, so a refused command line leaves the generator
    // as it was.
    if (const auto erreur = AppliquerGraine(analyseur, communes, kCommande)) return *erreur;
    // The name's bytes as typed, whatever their encoding.
    nom = OctetsArgument(fichiers.constFirst());
    return std::nullopt;
  }

  TLigne Ligne() override { return {analyseur.isSet(silence), {}}; }

  int Executer(TCommandeLongue& longue) override {
    TSortieLignes sortie(longue.Sortie());
    // The callback holds sortie by reference, so sortie has to live until TesterFichier returns. A
    // failure leaves as an exception, not as false, which keeps status 1 for a real difference.
    const bool identique = TesterFichier(
        nom, [&sortie](const std::string& ligne) { sortie(ligne); }, {}, &longue.Progression());
    return identique ? 0 : 1;
  }

  bool JournalArret() const override { return true; }

 private:
  QCommandLineParser analyseur;
  const TOptionsCommunes communes{"un test"};
  const QCommandLineOption silence = TCommandeLongue::OptionSilence();
  std::string nom;
};

}  // namespace

int FileTest(const QStringList& arguments) {
  TFileTest commande;
  return LancerCommandeLongue(commande, arguments);
}

}  // namespace rzq::cli
