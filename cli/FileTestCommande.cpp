// rzq filetest: the file tester's run without a window, its log on standard
// output.
#include <QCommandLineParser>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>

#include "Commandes.h"
#include "RZQFileRun.h"
#include "RZQTools.h"

namespace rzq::cli {

namespace {

constexpr const char* kDescription =
    "Chiffre un fichier dans un flux en mémoire, déchiffre ce flux dans un autre et compare "
    "le résultat au fichier ; écrit le journal du test sur la sortie standard.\n"
    "Statut de sortie : 0 si le flux décodé est identique au fichier, 1 s'il en diffère, "
    "2 sur une erreur ou un usage incorrect.";

int Usage(const QString& message) {
  std::fprintf(stderr, "rzq filetest : %s\n(rzq filetest --help pour l'aide)\n",
               qUtf8Printable(message));
  return 2;
}

void EcrireLigne(const std::string& ligne) {
  std::fwrite(ligne.data(), 1, ligne.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int FileTest(const QStringList& arguments) {
  QCommandLineParser analyseur;
  analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
  const QCommandLineOption aide({"h", "help"}, "Affiche cette aide.");
  const QCommandLineOption graine(
      "seed",
      "Graine du générateur (0 à 4294967295), pour rejouer exactement un test ; par défaut "
      "le générateur est initialisé à partir de l'état de la machine.",
      "S");
  analyseur.addOptions({aide, graine});
  analyseur.addPositionalArgument("FICHIER", "Le fichier à tester (lu seulement).");

  // Drop the sub-command's name: the parser sees "rzq", the options and the file.
  QStringList options = arguments;
  if (options.size() > 1) options.removeAt(1);
  if (!analyseur.parse(options)) return Usage(analyseur.errorText());
  if (analyseur.isSet(aide)) {
    QString texte = analyseur.helpText();
    texte.replace(0, texte.indexOf('\n'), QStringLiteral("Usage: rzq filetest [options] FICHIER"));
    std::fputs(qUtf8Printable(texte), stdout);
    return 0;
  }
  const QStringList fichiers = analyseur.positionalArguments();
  if (fichiers.isEmpty()) return Usage(QStringLiteral("aucun fichier à tester"));
  if (fichiers.size() > 1) {
    return Usage(QStringLiteral("argument inattendu « %1 »").arg(fichiers.at(1)));
  }
  if (analyseur.values(graine).size() > 1) {
    return Usage(QStringLiteral("l'option --seed est donnée plusieurs fois"));
  }

  if (analyseur.isSet(graine)) {
    const QString texte = analyseur.value(graine);
    bool ok = false;
    const qulonglong s = texte.toULongLong(&ok, 10);
    if (!ok || texte.startsWith('+') || texte.trimmed() != texte ||
        s > std::numeric_limits<uint32_t>::max()) {
      return Usage(
          QStringLiteral("valeur incorrecte pour --seed : « %1 » (de 0 à 4294967295)").arg(texte));
    }
    TIARand& generateur = GenerateurCommun();
    generateur.Clear();
    generateur.AddInteger(static_cast<uint32_t>(s));
    generateur.Init();
  }

  const std::string nom = QFile::encodeName(fichiers.constFirst()).toStdString();
  try {
    const bool identique = TesterFichier(nom, EcrireLigne);
    std::fflush(stdout);
    return identique ? 0 : 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "rzq filetest : %s\n", e.what());
    return 2;
  }
}

}  // namespace rzq::cli
