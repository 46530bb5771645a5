// rzq stats: what the cipher stream of each self-test input (and of a file)
// looks like, as a table, as JSON for scripts, and as a picture.

#include <QCommandLineParser>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "CommandeLongue.h"
#include "Commandes.h"
#include "FichierTeste.h"
#include "ImageStats.h"
#include "Mesures.h"
#include "Options.h"
#include "RZQMesureStats.h"
#include "RZQTools.h"
#include "Tableau.h"
#include "TexteOctets.h"

namespace rzq::cli {

namespace {

using stats::TEntree;
using stats::TImageStats;
using stats::TLigneStats;
using stats::TPanneauImage;

constexpr const char* kCommande = "stats";
constexpr const char* kDescription =
    "Chiffre les textes clairs des autotests (la lettre a répétée, des octets aléatoires, les "
    "valeurs croissantes 1, 2, …, 255, 0, 1, …), N octets chacun, et le fichier F s'il est "
    "donné, avec un codeur neuf pour chaque entrée et chaque méthode demandée, puis mesure le "
    "flux chiffré : blocs de 2, 3 et 4 octets, part de chaque méthode, entropie (bits par "
    "octet), khi-deux des fréquences d'octets contre l'uniforme (255 degrés de liberté), "
    "corrélation sérielle des octets consécutifs, tests de fréquence (monobit) et des suites du "
    "NIST SP 800-22 sur les bits et, pour l'entrée aléatoire à partir de 100000 octets, khi-deux "
    "d'indépendance entre l'octet clair et le premier octet de son bloc (16 × 16 classes). Une "
    "p-value sous 0,001 est marquée suspecte (!).\n"
    "Ces tests décèlent un biais grossier : des octets chiffrés mal répartis, un lien entre "
    "octets voisins ou entre l'octet clair et son bloc. Les passer ne prouve rien sur la "
    "sécurité du chiffrement.\n"
    "Statut de sortie : 0 quels que soient les chiffres, 2 sur une erreur ou un usage "
    "incorrect.";

constexpr std::uint64_t kOctetsMin = 1'000;
constexpr std::uint64_t kOctetsMax = 100'000'000;

// What the options asked for.
struct TPlan {
  std::vector<TEntree> Entrees = {TEntree::A, TEntree::Aleatoire, TEntree::Croissante};
  std::vector<int> Methodes;  // 0: the five at random
  std::uint64_t Octets = 1'000'000;
  std::string Fichier;  // bytes of the name; empty when none
};

const char* CleEntree(TEntree e) {
  switch (e) {
    case TEntree::A:
      return "a";
    case TEntree::Aleatoire:
      return "random";
    case TEntree::Croissante:
      return "rising";
    case TEntree::Fichier:
      return "file";
  }
  return "";
}

QString NomEntree(TEntree e) {
  switch (e) {
    case TEntree::A:
      return QStringLiteral("a");
    case TEntree::Aleatoire:
      return QStringLiteral("aléatoire");
    case TEntree::Croissante:
      return QStringLiteral("croissante");
    case TEntree::Fichier:
      return QStringLiteral("fichier");
  }
  return {};
}

// A p-value: four decimals, or two significant digits when smaller, with the
// suspect mark below the threshold.
QString ValeurP(double p) {
  QString texte = p == 0.0    ? QStringLiteral("0")
                  : p >= 1e-4 ? Decimal(p, 4)
                              : QString::number(p, 'e', 1).replace('.', ',');
  return p < stats::kSeuilSuspect ? texte + QStringLiteral(" !") : texte;
}

QString Nombre(std::uint64_t n) {
  return QString::number(static_cast<qulonglong>(n));
}

// The aligned table: one header, then one line per row as it is measured.
const QStringList kEntetes = {
    "Entrée",    "Méthode",  "Octets clairs", "Octets chiffrés",
    "Blocs 2",   "Blocs 3",  "Blocs 4",       "Parts méthodes 1/2/3/4/5 %",
    "Entropie",  "Khi-deux", "p khi-deux",    "Corrélation",
    "p monobit", "p suites", "p indépendance"};

// Each column as wide as its header or its widest value, whichever is wider.
constexpr int kLargeurs[] = {10, 7, 13, 15, 9, 9, 9, 26, 8, 14, 10, 11, 10, 10, 14};

// The columns of the narrow table: the input, the method and the tests.
const std::vector<int> kColonnesReduites = {0, 1, 8, 10, 11, 12, 13, 14};

// The input and the method to the left, the figures to the right. complet:
// every column.
QString LigneTableau(const QStringList& cellules, bool complet) {
  std::vector<int> largeurs;
  for (qsizetype i = 0; i < kEntetes.size(); ++i) {
    largeurs.push_back(std::max<int>(kLargeurs[i], static_cast<int>(kEntetes.at(i).size())));
  }
  return LigneAligneeColonnes(cellules, largeurs, 2,
                              complet ? std::vector<int>{} : kColonnesReduites);
}

QString LigneStats(const TLigneStats& l, bool complet) {
  QStringList parts;
  for (int m = 1; m <= 5; ++m) parts << QString::number(100.0 * l.PartMethode(m), 'f', 0);
  return LigneTableau(
      {NomEntree(l.Demande.Entree), NomMethode(l.Demande.Methode), Nombre(l.OctetsClairs),
       Nombre(l.OctetsChiffres), Nombre(l.Blocs[0]), Nombre(l.Blocs[1]), Nombre(l.Blocs[2]),
       parts.join('/'), Decimal(l.EntropieBits, 4), Decimal(l.KhiDeux.Statistique, 1),
       ValeurP(l.KhiDeux.P), Decimal(l.CorrelationSerielle, 5), ValeurP(l.PMonobit),
       ValeurP(l.PSuites), l.Independance ? ValeurP(l.Independance->P) : QStringLiteral("-")},
      complet);
}

QJsonObject ObjetStats(const TLigneStats& l) {
  QJsonObject parts;
  for (int m = 1; m <= 5; ++m) parts.insert(QString::number(m), l.PartMethode(m));
  return {
      {"input", CleEntree(l.Demande.Entree)},
      {"method", CleMethode(l.Demande.Methode)},
      {"plain_bytes", static_cast<qint64>(l.OctetsClairs)},
      {"cipher_bytes", static_cast<qint64>(l.OctetsChiffres)},
      {"blocks", QJsonObject{{"2", static_cast<qint64>(l.Blocs[0])},
                             {"3", static_cast<qint64>(l.Blocs[1])},
                             {"4", static_cast<qint64>(l.Blocs[2])}}},
      {"method_share", parts},
      {"entropy_bits", l.EntropieBits},
      {"chi_square", l.KhiDeux.Statistique},
      {"chi_square_p", l.KhiDeux.P},
      {"serial_correlation", l.CorrelationSerielle},
      {"monobit_p", l.PMonobit},
      {"runs_p", l.PSuites},
      {"independence_p", l.Independance ? QJsonValue(l.Independance->P) : QJsonValue()},
  };
}

// The caption of an input's panel in the picture.
QString TitrePanneau(const TLigneStats& l, const std::string& fichier) {
  QString entree;
  switch (l.Demande.Entree) {
    case TEntree::A:
      entree = QStringLiteral("la lettre a répétée");
      break;
    case TEntree::Aleatoire:
      entree = QStringLiteral("octets aléatoires");
      break;
    case TEntree::Croissante:
      entree = QStringLiteral("valeurs croissantes");
      break;
    case TEntree::Fichier:
      entree =
          QStringLiteral("fichier « %1 »").arg(QString::fromStdString(TexteAffichable(fichier)));
      break;
  }
  return QStringLiteral("%1 : %2 octets chiffrés, entropie %3 bits/octet, khi-deux %4 (p %5)")
      .arg(entree, Nombre(l.OctetsChiffres), Decimal(l.EntropieBits, 4),
           Decimal(l.KhiDeux.Statistique, 1), ValeurP(l.KhiDeux.P));
}

}  // namespace

int Stats(const QStringList& arguments) {
  QCommandLineParser analyseur;
  analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
  const TOptionsCommunes communes("les grilles, les choix de méthode et les octets aléatoires");
  const QCommandLineOption octets(
      "bytes", "Octets clairs de chaque entrée, de 1000 à 100000000 (1000000 par défaut).", "N",
      "1000000");
  const QCommandLineOption methode(
      "method",
      "Méthodes mesurées : each (1 à 5 seules, puis les cinq tirées au hasard pour chaque "
      "octet ; par défaut), all (les cinq au hasard seulement) ou 1 à 5 (cette méthode seule).",
      "all|1..5|each", "each");
  const QCommandLineOption fichier(
      "file",
      "Mesure aussi le chiffrement de ce fichier, lu par morceaux (refusé comme par "
      "rzq filetest s'il n'est pas un fichier ordinaire).",
      "F");
  const QCommandLineOption json(
      "json",
      "Écrit un tableau JSON d'objets aux clés input, method, plain_bytes, cipher_bytes, blocks, "
      "method_share, entropy_bits, chi_square, chi_square_p, serial_correlation, monobit_p, "
      "runs_p et independence_p au lieu du tableau aligné.");
  const QCommandLineOption image(
      "plot",
      "Dessine aussi, dans FICHIER (.png ou .svg), pour chaque entrée, l'histogramme des "
      "fréquences des octets chiffrés et leur carte 16 × 16, pour la méthode all (ou la seule "
      "méthode demandée).",
      "FICHIER");
  const QCommandLineOption forcer("force", "Remplace le fichier de --plot s'il existe.");
  const QCommandLineOption silence = TCommandeLongue::OptionSilence();
  const QCommandLineOption large = OptionTableauComplet();
  analyseur.addOptions({communes.Aide, octets, methode, fichier, communes.Graine, json, large,
                        image, forcer, silence});
  if (const auto fin = Analyser(analyseur, communes, arguments, kCommande, "rzq stats [options]")) {
    return *fin;
  }
  if (const auto erreur = RefuserArguments(analyseur, kCommande)) return *erreur;

  TPlan plan;
  const auto n = Entier(analyseur.value(octets), kOctetsMin, kOctetsMax);
  if (!n) {
    return Usage(kCommande,
                 QStringLiteral("valeur incorrecte pour --bytes : « %1 » (de 1000 à 100000000)")
                     .arg(analyseur.value(octets)));
  }
  plan.Octets = *n;
  if (const auto erreur = LireMethodes(analyseur, methode, kCommande, plan.Methodes)) {
    return *erreur;
  }
  const std::string nomImage =
      analyseur.isSet(image) ? OctetsArgument(analyseur.value(image)) : std::string();
  if (analyseur.isSet(image) && !TImageStats::Format(nomImage)) {
    return Usage(kCommande,
                 QStringLiteral("--plot attend un nom de fichier en .png ou .svg : « %1 »")
                     .arg(analyseur.value(image)));
  }
  if (analyseur.isSet(forcer) && !analyseur.isSet(image)) {
    return Usage(kCommande, QStringLiteral("--force ne sert qu'avec --plot"));
  }
  // With --seed S every row starts from the generator seeded with S, so that
  // a row measures the very stream that `rzq flux` writes for the same input,
  // seed and method.
  std::optional<uint32_t> graine;
  if (const auto erreur = AppliquerGraine(analyseur, communes, kCommande, &graine)) return *erreur;

  const bool enJson = analyseur.isSet(json);
  const bool complet = analyseur.isSet(large);
  std::atomic<int> nbLignes{static_cast<int>(plan.Entrees.size() * plan.Methodes.size())};
  std::atomic<int> ligneEnCours{1};
  // Built first, so that a stop asked from here on leaves through the
  // clean-up (the picture's temporary file is removed).
  TCommandeLongue longue(analyseur.isSet(silence), [&](const TProgression& p) {
    const int lignes = nbLignes.load();
    return TexteAvancementLignes(p, "ligne", std::min(ligneEnCours.load(), lignes), lignes);
  });

  // The file and the picture are checked before the long run: a name that
  // cannot serve is told at once.
  std::unique_ptr<TFichierTeste> fichierTeste;
  std::unique_ptr<TImageStats> sortieImage;
  if (analyseur.isSet(fichier)) {
    plan.Fichier = OctetsArgument(analyseur.value(fichier));
    // Read in pieces: the run needs no memory in proportion to the file.
    fichierTeste = OuvrirFichierTeste(plan.Fichier);
    // The system gives size 0 to files that have bytes all the same (those of
    // /proc): only one that gives none when read is empty.
    if (fichierTeste->Taille == 0 &&
        fichierTeste->Flux.peek() == std::istream::traits_type::eof()) {
      VerifierLecture(*fichierTeste, plan.Fichier);
      throw Exception("Le fichier « " + TexteAffichable(plan.Fichier) +
                      " » est vide : il n'y a rien à mesurer");
    }
    plan.Entrees.push_back(TEntree::Fichier);
    nbLignes.store(static_cast<int>(plan.Entrees.size() * plan.Methodes.size()));
  }
  if (!nomImage.empty()) {
    sortieImage = std::make_unique<TImageStats>(nomImage, analyseur.isSet(forcer));
  }

  const std::uint64_t parMethode =
      plan.Octets * 3 + (fichierTeste ? fichierTeste->Taille : std::uint64_t{0});
  longue.Progression().Commencer(parMethode * plan.Methodes.size());

  std::vector<TPanneauImage> panneaux;
  // The methods that the picture shows: the five at random when measured.
  const int methodeImage =
      std::find(plan.Methodes.begin(), plan.Methodes.end(), 0) != plan.Methodes.end()
          ? 0
          : plan.Methodes.front();
  try {
    // Written before the first row: standard output that cannot take it stops
    // the command before any work.
    std::optional<TTableauJson> tableauJson;
    if (enJson) {
      tableauJson.emplace(longue.Sortie());
    } else {
      EcrireTexte(longue.Sortie(), LigneTableau(kEntetes, complet));
    }
    for (const TEntree entree : plan.Entrees) {
      for (const int m : plan.Methodes) {
        if (graine) GenerateurCommun().Ensemencer(*graine);
        stats::TDemandeStats demande{entree, m, plan.Octets, nullptr};
        if (entree == TEntree::Fichier) {
          fichierTeste->Flux.clear();
          fichierTeste->Flux.seekg(0);
          demande.Fichier = &fichierTeste->Flux;
        }
        const TLigneStats ligne = stats::MesurerStats(demande, &longue.Progression());
        if (entree == TEntree::Fichier) VerifierLecture(*fichierTeste, plan.Fichier);
        ligneEnCours.fetch_add(1);
        if (tableauJson) {
          tableauJson->Ajouter(ObjetStats(ligne));
        } else {
          EcrireTexte(longue.Sortie(), LigneStats(ligne, complet));
        }
        if (sortieImage && m == methodeImage) {
          panneaux.push_back({TitrePanneau(ligne, plan.Fichier), ligne.Frequences});
        }
      }
    }
    if (tableauJson) {
      tableauJson->Fermer();
    } else {
      EcrireTexte(longue.Sortie(),
                  QStringLiteral("! : p-value sous 0,001, suspecte.\n- : pas de test "
                                 "d'indépendance (entrée aléatoire d'au moins 100000 octets "
                                 "seulement).\n"));
    }
    if (sortieImage) {
      sortieImage->Ecrire(
          QStringLiteral("rzq stats : fréquences des octets chiffrés, méthode %1, %2 octets "
                         "clairs par entrée")
              .arg(NomMethode(methodeImage), Nombre(plan.Octets)),
          panneaux);
    }
  } catch (const EInterruption& e) {
    // No log to hold the stop line: it goes to standard error.
    EcrireErreur(longue.Erreurs(), QStringLiteral("rzq stats : %1\n").arg(e.what()));
    throw;
  }
  return 0;
}

}  // namespace rzq::cli
