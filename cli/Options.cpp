#include "Options.h"

#include <cstdio>
#include <limits>

#include "Arguments.h"
#include "RZQTools.h"
#include "SortieLignes.h"
#include "Tableau.h"

namespace rzq::cli {

int Usage(const char* commande, const QString& message) {
  std::fprintf(stderr, "rzq %s : %s\n(rzq %s --help pour l'aide)\n", commande,
               ArgumentAffichable(message).c_str(), commande);
  return 2;
}

namespace {

// The parser's own error texts are English: the fault it met is found again
// here, by asking it about the arguments one at a time, and told in French.
QString ErreurAnalyse(QCommandLineParser& analyseur, const QStringList& options) {
  const auto refusee = [&](const QString& argument) {
    return !analyseur.parse({options.constFirst(), argument});
  };
  const bool inconnue = !analyseur.unknownOptionNames().isEmpty();
  for (qsizetype i = 1; i < options.size(); ++i) {
    const QString& argument = options.at(i);
    if (argument == QLatin1String("--")) break;
    if (!argument.startsWith('-') || argument.size() < 2) continue;
    const qsizetype egal = argument.indexOf('=');
    // Shown as typed: the parser would name one letter of "-abc" or of
    // "-qmljsdebugger=...".
    if (inconnue) {
      if (refusee(argument) && !analyseur.unknownOptionNames().isEmpty()) {
        const bool longue = argument.startsWith(QLatin1String("--")) && egal > 0;
        return QStringLiteral("option inconnue « %1 »")
            .arg(longue ? argument.left(egal) : argument);
      }
      continue;
    }
    if (egal > 0 && refusee(argument)) {
      return QStringLiteral("l'option « %1 » ne prend pas de valeur").arg(argument.left(egal));
    }
    // Only an option at the end of the list lacks its value: the parser takes
    // the next argument, whatever it is.
    if (egal < 0 && i + 1 == options.size() && refusee(argument)) {
      return QStringLiteral("valeur manquante pour l'option « %1 »").arg(argument);
    }
  }
  return QStringLiteral("arguments incorrects");
}

// Qt's help with French words and typography: « Utilisation : » and the
// command's own synopsis on its first line, and its headings, whose words Qt
// writes in English, « Options : » and « Arguments : ».
QString AideEnFrancais(const QString& texte, const char* synopsis) {
  QStringList lignes = texte.split(QLatin1Char('\n'));
  lignes.first() = QStringLiteral("Utilisation : ") + QString::fromUtf8(synopsis);
  for (QString& ligne : lignes) {
    if (ligne == QLatin1String("Options:")) {
      ligne = QStringLiteral("Options :");
    } else if (ligne == QLatin1String("Arguments:")) {
      ligne = QStringLiteral("Arguments :");
    }
  }
  return lignes.join(QLatin1Char('\n'));
}

}  // namespace

std::optional<qulonglong> Entier(const QString& texte, qulonglong minimum, qulonglong maximum) {
  bool ok = false;
  const qulonglong valeur = texte.toULongLong(&ok, 10);
  if (!ok || texte.startsWith('+') || texte.trimmed() != texte || valeur < minimum ||
      valeur > maximum) {
    return std::nullopt;
  }
  return valeur;
}

TOptionsCommunes::TOptionsCommunes(const char* rejouer)
    : Graine("seed",
             QStringLiteral("Graine du générateur (0 à 4294967295), pour rejouer exactement %1 ; "
                            "par défaut le générateur est initialisé à partir de l'état de la "
                            "machine.")
                 .arg(QString::fromUtf8(rejouer)),
             "S") {}

std::optional<int> Analyser(QCommandLineParser& analyseur, const TOptionsCommunes& communes,
                            const QStringList& arguments, const char* commande,
                            const char* synopsis) {
  // Drop the sub-command's name: the parser sees "rzq", then the options.
  QStringList options = arguments;
  if (options.size() > 1) options.removeAt(1);
  if (!analyseur.parse(options)) return Usage(commande, ErreurAnalyse(analyseur, options));
  if (analyseur.isSet(communes.Aide)) {
    const QString texte = AideEnFrancais(analyseur.helpText(), synopsis);
    // Through the log sink, so that a failed write says its own reason even
    // when the text is longer than what the stream buffers.
    TSortieLignes(stdout).Ecrire(texte.toStdString());
    return 0;
  }
  // Each option once: a repeated option would leave its meaning unclear.
  for (const QString& nom : analyseur.optionNames()) {
    if (analyseur.optionNames().count(nom) > 1) {
      // Named as typed: one letter after one dash, a word after two.
      const QString tapee = (nom.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nom;
      return Usage(commande, QStringLiteral("l'option %1 est donnée plusieurs fois").arg(tapee));
    }
  }
  return std::nullopt;
}

std::optional<int> RefuserArguments(const QCommandLineParser& analyseur, const char* commande) {
  const QStringList arguments = analyseur.positionalArguments();
  if (arguments.isEmpty()) return std::nullopt;
  return Usage(commande, QStringLiteral("argument inattendu « %1 »").arg(arguments.constFirst()));
}

std::optional<int> LireMethodes(const QCommandLineParser& analyseur,
                                const QCommandLineOption& option, const char* commande,
                                std::vector<int>& methodes) {
  const QString choix = analyseur.value(option);
  const auto demandees = MethodesDemandees(choix);
  if (!demandees) {
    return Usage(commande,
                 QStringLiteral("valeur incorrecte pour --method : « %1 » (each, all, ou de 1 à 5)")
                     .arg(choix));
  }
  methodes = *demandees;
  return std::nullopt;
}

std::optional<int> AppliquerGraine(const QCommandLineParser& analyseur,
                                   const TOptionsCommunes& communes, const char* commande,
                                   std::optional<uint32_t>* graine) {
  if (!analyseur.isSet(communes.Graine)) return std::nullopt;
  const QString texte = analyseur.value(communes.Graine);
  const auto valeur = Entier(texte, 0, std::numeric_limits<uint32_t>::max());
  if (!valeur) {
    return Usage(
        commande,
        QStringLiteral("valeur incorrecte pour --seed : « %1 » (de 0 à 4294967295)").arg(texte));
  }
  GenerateurCommun().Ensemencer(static_cast<uint32_t>(*valeur));
  if (graine != nullptr) *graine = static_cast<uint32_t>(*valeur);
  return std::nullopt;
}

}  // namespace rzq::cli
