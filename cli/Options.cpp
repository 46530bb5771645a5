#include "Options.h"

#include <cstdio>
#include <limits>

#include "RZQTools.h"

namespace rzq::cli {

int Usage(const char* commande, const QString& message) {
  std::fprintf(stderr, "rzq %s : %s\n(rzq %s --help pour l'aide)\n", commande,
               qUtf8Printable(message), commande);
  return 2;
}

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
                            const char* ligneUsage) {
  // Drop the sub-command's name: the parser sees "rzq", then the options.
  QStringList options = arguments;
  if (options.size() > 1) options.removeAt(1);
  if (!analyseur.parse(options)) return Usage(commande, analyseur.errorText());
  if (analyseur.isSet(communes.Aide)) {
    QString texte = analyseur.helpText();
    texte.replace(0, texte.indexOf('\n'), QString::fromUtf8(ligneUsage));
    std::fputs(qUtf8Printable(texte), stdout);
    return 0;
  }
  // Each option once: a repeated option would leave its meaning unclear.
  for (const QString& nom : analyseur.optionNames()) {
    if (analyseur.optionNames().count(nom) > 1) {
      return Usage(commande, QStringLiteral("l'option --%1 est donnée plusieurs fois").arg(nom));
    }
  }
  return std::nullopt;
}

std::optional<int> AppliquerGraine(const QCommandLineParser& analyseur,
                                   const TOptionsCommunes& communes, const char* commande) {
  if (!analyseur.isSet(communes.Graine)) return std::nullopt;
  const QString texte = analyseur.value(communes.Graine);
  const auto graine = Entier(texte, 0, std::numeric_limits<uint32_t>::max());
  if (!graine) {
    return Usage(
        commande,
        QStringLiteral("valeur incorrecte pour --seed : « %1 » (de 0 à 4294967295)").arg(texte));
  }
  TIARand& generateur = GenerateurCommun();
  generateur.Clear();
  generateur.AddInteger(static_cast<uint32_t>(*graine));
  generateur.Init();
  return std::nullopt;
}

}  // namespace rzq::cli
