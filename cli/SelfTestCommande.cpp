// rzq selftest: the self-test run of RZQTester without a window, its log on
// standard output.
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <limits>
#include <optional>

#include "Commandes.h"
#include "RZQSeries.h"
#include "RZQTools.h"

namespace rzq::cli {

namespace {

constexpr const char* kDescription =
    "Lance des séries d'autotests du chiffrement RZQ et écrit leur journal sur la sortie "
    "standard.\nStatut de sortie : 0 si toutes les séries ont réussi, 1 si une série a échoué, "
    "2 sur une erreur ou un usage incorrect.";

int Usage(const QString& message) {
  std::fprintf(stderr, "rzq selftest : %s\n(rzq selftest --help pour l'aide)\n",
               qUtf8Printable(message));
  return 2;
}

// An integer in [minimum, maximum] written in decimal, or nothing.
std::optional<qulonglong> Entier(const QString& texte, qulonglong minimum, qulonglong maximum) {
  bool ok = false;
  const qulonglong valeur = texte.toULongLong(&ok, 10);
  if (!ok || texte.startsWith('+') || texte.trimmed() != texte || valeur < minimum ||
      valeur > maximum) {
    return std::nullopt;
  }
  return valeur;
}

}  // namespace

int SelfTest(const QStringList& arguments) {
  QCommandLineParser analyseur;
  analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
  const QCommandLineOption aide({"h", "help"}, "Affiche cette aide.");
  const QCommandLineOption series("series", "Nombre de séries, de 1 à 100 (1 par défaut).", "N",
                                  "1");
  const QCommandLineOption iterations(
      "iterations", "Itérations de chaque test, de 1 à 10000000 (1000 par défaut).", "N", "1000");
  const QCommandLineOption methode(
      "method",
      "Méthode de chiffrement : all (les cinq, tirées au hasard pour chaque octet, par défaut) "
      "ou 1 à 5 (cette méthode seule).",
      "all|1..5", "all");
  const QCommandLineOption securise("secure",
                                    "Mode sécurisé : la grille est vérifiée après chaque octet "
                                    "(par défaut).");
  const QCommandLineOption nonSecurise("no-secure", "Sans le mode sécurisé.");
  const QCommandLineOption graine(
      "seed",
      "Graine du générateur (0 à 4294967295), pour rejouer exactement une série ; par défaut "
      "le générateur est initialisé à partir de l'état de la machine.",
      "S");
  analyseur.addOptions({aide, series, iterations, methode, securise, nonSecurise, graine});

  // Drop the sub-command's name: the parser sees "rzq" and the options.
  QStringList options = arguments;
  if (options.size() > 1) options.removeAt(1);
  if (!analyseur.parse(options)) return Usage(analyseur.errorText());
  if (analyseur.isSet(aide)) {
    QString texte = analyseur.helpText();
    texte.replace(0, texte.indexOf('\n'), QStringLiteral("Usage: rzq selftest [options]"));
    std::fputs(qUtf8Printable(texte), stdout);
    return 0;
  }
  if (!analyseur.positionalArguments().isEmpty()) {
    return Usage(QStringLiteral("argument inattendu « %1 »")
                     .arg(analyseur.positionalArguments().constFirst()));
  }
  // Each option once: a repeated option would leave its meaning unclear.
  for (const QString& nom : analyseur.optionNames()) {
    if (analyseur.optionNames().count(nom) > 1) {
      return Usage(QStringLiteral("l'option --%1 est donnée plusieurs fois").arg(nom));
    }
  }
  if (analyseur.isSet(securise) && analyseur.isSet(nonSecurise)) {
    return Usage(QStringLiteral("--secure et --no-secure s'excluent"));
  }

  TParametresAutotest parametres;
  const auto nbSeries = Entier(analyseur.value(series), 1, 100);
  if (!nbSeries) {
    return Usage(QStringLiteral("valeur incorrecte pour --series : « %1 » (de 1 à 100)")
                     .arg(analyseur.value(series)));
  }
  parametres.NombreSeries = static_cast<int32_t>(*nbSeries);
  const auto nbIterations = Entier(analyseur.value(iterations), 1, 10'000'000);
  if (!nbIterations) {
    return Usage(QStringLiteral("valeur incorrecte pour --iterations : « %1 » (de 1 à 10000000)")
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
        QStringLiteral("valeur incorrecte pour --method : « %1 » (all, ou de 1 à 5)").arg(choix));
  }
  parametres.ModeSecurise = !analyseur.isSet(nonSecurise);

  if (analyseur.isSet(graine)) {
    const auto s = Entier(analyseur.value(graine), 0, std::numeric_limits<uint32_t>::max());
    if (!s) {
      return Usage(QStringLiteral("valeur incorrecte pour --seed : « %1 » (de 0 à 4294967295)")
                       .arg(analyseur.value(graine)));
    }
    TIARand& generateur = GenerateurCommun();
    generateur.Clear();
    generateur.AddInteger(static_cast<uint32_t>(*s));
    generateur.Init();
  }
  return LancerAutotestConsole(parametres, stdout, stderr);
}

}  // namespace rzq::cli
