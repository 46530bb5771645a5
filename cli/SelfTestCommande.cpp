// rzq selftest: the self-test run of RZQTester without a window, its log on
// standard output.
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "AutotestConsole.h"
#include "CommandeLongue.h"
#include "Commandes.h"
#include "Options.h"

namespace rzq::cli {

namespace {

// One command object carries the whole run, and LancerCommandeLongue drives it. Analyser turns the
// arguments either into an exit status that ends the command or into parametres, and Executer
// hands parametres to the self-test with the command's output stream and progression, then returns
// its result as the status. The parser, the options and parametres are members shared by these
// steps, so Ligne and Executer count on Analyser having run first and returned nothing.
constexpr const char* kCommande = "selftest";
constexpr const char* kDescription =
    "Lance des séries d'autotests du chiffrement RZQ et écrit leur journal sur la sortie "
    "standard.\nStatut de sortie : 0 si toutes les séries ont réussi, 1 si une série a échoué, "
    "2 sur une erreur ou un usage incorrect.";

// The self-test series: the run's log holds its stop line.
class TSelfTest final : public TEtapesCommande {
 public:
  TSelfTest() : TEtapesCommande(kCommande) {}

  std::optional<int> Analyser(const QStringList& arguments) override {
    analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
    analyseur.addOptions({communes.Aide, series, iterations, methode, securise, nonSecurise,
                          communes.Graine, silence});
    // The qualified name reaches the free function, which this member of the same name hides. A
    // help request comes back as 0 and ends here, before the checks below.
    if (const auto fin = rzq::cli::Analyser(analyseur, communes, arguments, kCommande,
                                            "rzq selftest [options]")) {
      return *fin;
    }
    if (const auto erreur = RefuserArguments(analyseur, kCommande)) return *erreur;
    if (analyseur.isSet(securise) && analyseur.isSet(nonSecurise)) {
      return Usage(kCommande, QStringLiteral("--secure et --no-secure s'excluent"));
    }
    if (const auto erreur = LireParametres()) return *erreur;
    // Comes last, so that the generator is seeded only once the other options are accepted. Its
    // empty result, for a good or absent seed, is also this method's signal to run.
    return AppliquerGraine(analyseur, communes, kCommande);
  }

  TLigne Ligne() override { return {analyseur.isSet(silence), {}}; }

  int Executer(TCommandeLongue& longue) override {
    return LancerAutotestConsole(parametres, longue.Sortie(), &longue.Progression());
  }

  bool JournalArret() const override { return true; }

 private:
  // Returns 2 at the first bad value. An option that was not given yields its declared default, so
  // 1, 1000 and all pass through the same checks as typed values.
  std::optional<int> LireParametres() {
    const auto nbSeries = Entier(analyseur.value(series), 1, 100);
    if (!nbSeries) {
      return Usage(kCommande,
                   QStringLiteral("valeur incorrecte pour --series : « %1 » (de 1 à 100)")
                       .arg(analyseur.value(series)));
    }
    // The range just checked makes this cast lossless, like the one for the iterations: 10000000
    // fits in 32 bits.
    parametres.NombreSeries = static_cast<int32_t>(*nbSeries);
    const auto nbIterations = Entier(analyseur.value(iterations), 1, 10'000'000);
    if (!nbIterations) {
      return Usage(kCommande,
                   QStringLiteral("valeur incorrecte pour --iterations : « %1 » (de 1 à 10000000)")
                       .arg(analyseur.value(iterations)));
    }
    parametres.NbIterations = static_cast<uint32_t>(*nbIterations);
    const QString choix = analyseur.value(methode);
    if (choix == "all") {
      parametres.Methode = 0;
    } else if (const auto m = Entier(choix, 1, 5)) {
      parametres.Methode = static_cast<int>(*m);
    } else {
      return Usage(
          kCommande,
          QStringLiteral("valeur incorrecte pour --method : « %1 » (all, ou de 1 à 5)").arg(choix));
    }
    // Secure mode is on unless --no-secure is given; --secure only confirms the default and
    // matters to the exclusion check in Analyser.
    parametres.ModeSecurise = !analyseur.isSet(nonSecurise);
    return std::nullopt;
  }

  QCommandLineParser analyseur;
  const TOptionsCommunes communes{"une série"};
  const QCommandLineOption series{"series", "Nombre de séries, de 1 à 100 (1 par défaut).", "N",
                                  "1"};
  const QCommandLineOption iterations{
      "iterations", "Itérations de chaque test, de 1 à 10000000 (1000 par défaut).", "N", "1000"};
  const QCommandLineOption methode{
      "method",
      "Méthode de chiffrement : all (les cinq, tirées au hasard pour chaque octet, par défaut) "
      "ou 1 à 5 (cette méthode seule).",
      "all|1..5", "all"};
  const QCommandLineOption securise{"secure",
                                    "Mode sécurisé : la grille est vérifiée après chaque octet "
                                    "(par défaut)."};
  const QCommandLineOption nonSecurise{"no-secure", "Sans le mode sécurisé."};
  const QCommandLineOption silence = TCommandeLongue::OptionSilence();
  TParametresAutotest parametres;
};

}  // namespace

int SelfTest(const QStringList& arguments) {
  // A new object for each call, because the parser and the parameters it fills are members.
  TSelfTest commande;
  return LancerCommandeLongue(commande, arguments);
}

}  // namespace rzq::cli
