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
    "flux chiffré en une passe : blocs de 2, 3 et 4 octets, part de chaque méthode, entropie "
    "(bits par octet), et ces tests, chacun avec sa p-value :\n"
    "- khi-deux des fréquences d'octets contre l'uniforme (255 degrés de liberté) : des octets "
    "mal répartis ;\n"
    "- fréquence (monobit) et suites du NIST SP 800-22 sur les bits : trop de uns ou de zéros, "
    "trop ou trop peu de changements de bit ;\n"
    "- pour l'entrée aléatoire à partir de 100000 octets, khi-deux d'indépendance entre l'octet "
    "clair et le premier octet de son bloc (16 × 16 classes) : un bloc qui trahit son octet "
    "clair ;\n"
    "- corrélation sérielle des octets consécutifs, contre sa loi pour des octets "
    "indépendants : un lien linéaire entre voisins ;\n"
    "- octets voisins égaux, contre un sur 256 : des voisins qui s'évitent ou se répètent ;\n"
    "- paires d'octets égaux dans un bloc et blocs égaux au précédent, là où les blocs sont "
    "connus (entrée aléatoire, ou une seule méthode) : la structure du bloc ;\n"
    "- mots de 2, 3 et 4 octets (le flux coupé depuis son début) égaux au précédent, comme le "
    "test des répétitions de rngtest : des répétitions proches ;\n"
    "- test sériel du NIST SP 800-22 sur les paires d'octets (p1, p2) et sur les motifs de 2 à "
    "9 bits qui se chevauchent (la plus petite des 16 p-values, multipliée par 16) : des "
    "motifs courts trop ou trop peu fréquents.\n"
    "Les comptes attendus sont ceux d'un flux uniforme de même longueur. Une p-value sous "
    "0,001 est marquée suspecte (!) : sur un flux sain, chacun des 14 tests au plus d'une "
    "ligne l'est une fois sur mille, une ligne au plus une fois sur 70 environ.\n"
    "Après chaque entrée, une ligne témoin (ChaCha20) mesure les mêmes octets clairs chiffrés "
    "par ChaCha20 (libsodium), clé tirée de la graine (ou du système sans --seed), par les "
    "mêmes tests sauf ceux des blocs : ce qu'un chiffrement étudié donne sur le même travail.\n"
    "Ces tests décèlent des biais et des structures qu'un flux uniforme n'aurait pas. Les "
    "passer ne prouve rien sur la sécurité du chiffrement.\n"
    "Statut de sortie : 0 quels que soient les chiffres (avec --strict : 1 quand un test d'une "
    "ligne du chiffrement est marqué), 2 sur une erreur ou un usage incorrect.";

constexpr std::uint64_t kOctetsMin = 1'000;
constexpr std::uint64_t kOctetsMax = 100'000'000;

// What the options asked for.
struct TPlan {
  std::vector<TEntree> Entrees = {TEntree::A, TEntree::Aleatoire, TEntree::Croissante};
  std::vector<int> Methodes;  // 0: the five at random
  std::uint64_t Octets = 1'000'000;
  std::string Fichier;  // bytes of the name; empty when none
};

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
    "Entrée",          "Méthode",      "Octets clairs",    "Octets chiffrés",
    "Blocs 2",         "Blocs 3",      "Blocs 4",          "Parts méthodes 1/2/3/4/5 %",
    "Entropie",        "Khi-deux",     "p khi-deux",       "Corrélation",
    "p corrélation",   "p monobit",    "p suites",         "p indépendance",
    "p voisins égaux", "p égaux bloc", "p bloc répété",    "p mots 2",
    "p mots 3",        "p mots 4",     "p série octets 1", "p série octets 2",
    "p série bits",    "Marqués",      "Plus petite p",    "Tests marqués"};

// Each column as wide as its header or its widest value, whichever is wider.
constexpr int kLargeurs[] = {10, 8,  13, 15, 9,  9,  9,  26, 8,  14, 10, 11, 10, 10,
                             10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 7,  10, 14};

// The columns of the narrow table: the input, the method and the verdicts.
const std::vector<int> kColonnesReduites = {0, 1, 8, 11, 25, 26, 27};

// Every test in the order of its letter in the column « Tests marqués ».
constexpr const char* kLettres = "KMSICVER234OoB";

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

QString NomMethodeLigne(const TLigneStats& l) {
  return l.Controle ? QStringLiteral("ChaCha20") : NomMethode(l.Demande.Methode);
}

// The p-value of the test of that key, or « - » when it did not apply.
QString CelluleTest(const std::vector<stats::TResultatTest>& tests, const char* cle) {
  for (const stats::TResultatTest& t : tests) {
    if (std::strcmp(t.Cle, cle) == 0) return ValeurP(t.P);
  }
  return QStringLiteral("-");
}

QString LigneStats(const TLigneStats& l, bool complet) {
  const std::vector<stats::TResultatTest> tests = stats::Tests(l);
  QStringList parts;
  for (int m = 1; m <= 5; ++m) parts << QString::number(100.0 * l.PartMethode(m), 'f', 0);
  int marques = 0;
  double plusPetite = 1;
  QString lettres;
  for (const char* c = kLettres; *c != '\0'; ++c) {
    const auto t = std::find_if(tests.begin(), tests.end(),
                                [c](const stats::TResultatTest& r) { return r.Lettre == *c; });
    lettres += t == tests.end() ? QChar('-') : t->Suspect() ? QChar(*c) : QChar('.');
  }
  for (const stats::TResultatTest& t : tests) {
    marques += t.Suspect();
    plusPetite = std::min(plusPetite, t.P);
  }
  return LigneTableau({NomEntree(l.Demande.Entree),
                       NomMethodeLigne(l),
                       Nombre(l.OctetsClairs),
                       Nombre(l.OctetsChiffres),
                       Nombre(l.Blocs[0]),
                       Nombre(l.Blocs[1]),
                       Nombre(l.Blocs[2]),
                       parts.join('/'),
                       Decimal(l.EntropieBits, 4),
                       Decimal(l.KhiDeux.Statistique, 1),
                       ValeurP(l.KhiDeux.P),
                       Decimal(l.CorrelationSerielle, 5),
                       ValeurP(l.PCorrelation),
                       ValeurP(l.PMonobit),
                       ValeurP(l.PSuites),
                       CelluleTest(tests, "independence_p"),
                       CelluleTest(tests, "adjacent_equal_p"),
                       CelluleTest(tests, "block_equal_p"),
                       CelluleTest(tests, "block_repeat_p"),
                       CelluleTest(tests, "word_repeat_2_p"),
                       CelluleTest(tests, "word_repeat_3_p"),
                       CelluleTest(tests, "word_repeat_4_p"),
                       ValeurP(l.SerieOctets.P1),
                       ValeurP(l.SerieOctets.P2),
                       ValeurP(l.PSeriesBits),
                       QStringLiteral("%1/%2").arg(marques).arg(tests.size()),
                       ValeurP(plusPetite),
                       lettres},
                      complet);
}

// The notes under the table, each line within the narrow table's width.
constexpr const char* kNotes =
    "! : p-value sous 0,001, suspecte ; - : test sans objet pour la ligne.\n"
    "Tests marqués : la lettre du test marqué, . s'il passe, - s'il est sans objet : K khi-deux,\n"
    "M monobit, S suites, I indépendance (entrée aléatoire d'au moins 100000 octets), C "
    "corrélation,\n"
    "V voisins égaux, E octets égaux dans un bloc et R bloc répété (blocs connus : entrée "
    "aléatoire\n"
    "ou une seule méthode), 2 3 4 mots répétés, O o série des octets (p1, p2), B série des bits.\n"
    "ChaCha20 : témoin, les mêmes octets clairs chiffrés par ChaCha20.\n";

QJsonObject Comptage(const stats::TComptage& c) {
  return {{"count", static_cast<qint64>(c.Compte)}, {"expected", c.Attendu}};
}

QJsonObject ObjetStats(const TLigneStats& l) {
  QJsonObject parts;
  for (int m = 1; m <= 5; ++m) parts.insert(QString::number(m), l.PartMethode(m));
  QJsonObject mots;
  for (std::size_t i = 0; i < l.MotsRepetes.size(); ++i) {
    mots.insert(QString::number(stats::kMotsMin + static_cast<int>(i)), Comptage(l.MotsRepetes[i]));
  }
  QJsonObject series;
  for (std::size_t i = 0; i < l.SeriesBits.size(); ++i) {
    series.insert(QString::number(i + 2),
                  QJsonObject{{"p1", l.SeriesBits[i].P1}, {"p2", l.SeriesBits[i].P2}});
  }
  QJsonObject o{
      {"input", CleEntree(l.Demande.Entree)},
      {"method", l.Controle ? QStringLiteral("chacha20") : CleMethode(l.Demande.Methode)},
      {"control", l.Controle},
      {"plain_bytes", static_cast<qint64>(l.OctetsClairs)},
      {"cipher_bytes", static_cast<qint64>(l.OctetsChiffres)},
      {"blocks", QJsonObject{{"2", static_cast<qint64>(l.Blocs[0])},
                             {"3", static_cast<qint64>(l.Blocs[1])},
                             {"4", static_cast<qint64>(l.Blocs[2])}}},
      {"method_share", parts},
      {"entropy_bits", l.EntropieBits},
      {"chi_square", l.KhiDeux.Statistique},
      {"serial_correlation", l.CorrelationSerielle},
      {"adjacent_equal", Comptage(l.VoisinsEgaux)},
      {"block_equal", l.PairesBloc ? QJsonValue(Comptage(*l.PairesBloc)) : QJsonValue()},
      {"block_repeat", l.BlocsRepetes ? QJsonValue(Comptage(*l.BlocsRepetes)) : QJsonValue()},
      {"word_repeat", mots},
      {"bit_serial", series},
      // The tests that may not apply, null then.
      {"independence_p", QJsonValue()},
      {"block_equal_p", QJsonValue()},
      {"block_repeat_p", QJsonValue()},
  };
  for (const stats::TResultatTest& t : stats::Tests(l)) o.insert(t.Cle, t.P);
  return o;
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

// The name of a test in the picture, by its letter.
QString NomTest(char lettre) {
  switch (lettre) {
    case 'K':
      return QStringLiteral("khi-deux");
    case 'M':
      return QStringLiteral("monobit");
    case 'S':
      return QStringLiteral("suites");
    case 'I':
      return QStringLiteral("indépendance");
    case 'C':
      return QStringLiteral("corrélation sérielle");
    case 'V':
      return QStringLiteral("voisins égaux");
    case 'E':
      return QStringLiteral("octets égaux d'un bloc");
    case 'R':
      return QStringLiteral("bloc répété");
    case '2':
      return QStringLiteral("mots de 2 répétés");
    case '3':
      return QStringLiteral("mots de 3 répétés");
    case '4':
      return QStringLiteral("mots de 4 répétés");
    case 'O':
      return QStringLiteral("série des octets p1");
    case 'o':
      return QStringLiteral("série des octets p2");
    case 'B':
      return QStringLiteral("série des bits");
  }
  return QString(QChar(lettre));
}

// The panel of an input: the row's frequencies, its tests and its counts,
// with the control's when measured.
TPanneauImage Panneau(const stats::TMesureStats& mesure, bool avecControle,
                      const std::string& fichier) {
  const TLigneStats& l = mesure.Chiffre;
  TPanneauImage panneau{TitrePanneau(l, fichier), l.Frequences, {}, {}};
  const std::vector<stats::TResultatTest> temoin =
      avecControle ? stats::Tests(mesure.Controle) : std::vector<stats::TResultatTest>{};
  for (const stats::TResultatTest& t : stats::Tests(l)) {
    stats::TTestImage image{NomTest(t.Lettre), t.P, std::nullopt};
    for (const stats::TResultatTest& c : temoin) {
      if (c.Lettre == t.Lettre) image.PControle = c.P;
    }
    panneau.Tests.push_back(image);
  }
  const auto controle = [&](const stats::TComptage& c) {
    return avecControle ? std::optional<stats::TComptage>(c) : std::nullopt;
  };
  panneau.Comptages.push_back(
      {NomTest('V'), l.VoisinsEgaux, controle(mesure.Controle.VoisinsEgaux)});
  if (l.PairesBloc) panneau.Comptages.push_back({NomTest('E'), *l.PairesBloc, std::nullopt});
  if (l.BlocsRepetes) panneau.Comptages.push_back({NomTest('R'), *l.BlocsRepetes, std::nullopt});
  for (std::size_t i = 0; i < l.MotsRepetes.size(); ++i) {
    panneau.Comptages.push_back({NomTest(static_cast<char>('2' + i)), l.MotsRepetes[i],
                                 controle(mesure.Controle.MotsRepetes[i])});
  }
  return panneau;
}

// The rows: each input with each method, its control after the row of the
// picture's method, the file's last; then the notes and the picture.
class TStats final : public TEtapesCommande {
 public:
  TStats() : TEtapesCommande(kCommande) {}

  std::optional<int> Analyser(const QStringList& arguments) override {
    analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
    analyseur.addOptions({communes.Aide, entrees, octets, methode, fichier, communes.Graine, json,
                          large, image, forcer, sansControle, strict, silence});
    if (const auto fin =
            rzq::cli::Analyser(analyseur, communes, arguments, kCommande, "rzq stats [options]")) {
      return *fin;
    }
    if (const auto erreur = RefuserArguments(analyseur, kCommande)) return *erreur;
    if (const auto erreur = LirePlan()) return *erreur;
    // With --seed S every row starts from the generator seeded with S, so that
    // a row measures the very stream that `rzq flux` writes for the same input,
    // seed and method.
    if (const auto erreur = AppliquerGraine(analyseur, communes, kCommande, &graine)) {
      return *erreur;
    }
    // The control's key, from the seed or the system: it draws nothing from the
    // generator.
    if (!analyseur.isSet(sansControle)) {
      cleControle =
          graine ? stats::TCleControle::DeGraine(*graine) : stats::TCleControle::Aleatoire();
    }
    nbLignes.store(static_cast<int>(plan.Entrees.size() * plan.Methodes.size()));
    return std::nullopt;
  }

  // Built before the file and the picture, so that a stop asked from here on
  // leaves through the clean-up (the picture's temporary file is removed).
  TLigne Ligne() override {
    return {analyseur.isSet(silence),
            [this](const TProgression& p) {
              const int lignes = nbLignes.load();
              return TexteAvancementLignes(p, "ligne", std::min(ligneEnCours.load(), lignes),
                                           lignes);
            }};
  }

  // The file and the picture are checked before the long run: a name that
  // cannot serve is told at once.
  void Preparer(TCommandeLongue& longue) override {
    if (analyseur.isSet(fichier)) OuvrirFichier();
    if (!nomImage.empty()) {
      sortieImage = std::make_unique<TImageStats>(nomImage, analyseur.isSet(forcer));
    }
    const auto faites = static_cast<std::uint64_t>(std::count_if(
        plan.Entrees.begin(), plan.Entrees.end(), [](TEntree e) { return e != TEntree::Fichier; }));
    const std::uint64_t parMethode =
        plan.Octets * faites + (fichierTeste ? fichierTeste->Taille : std::uint64_t{0});
    longue.Progression().Commencer(parMethode * plan.Methodes.size());
    // The methods that the picture shows, and whose plain bytes the control
    // encrypts: the five at random when measured.
    methodeImage = std::find(plan.Methodes.begin(), plan.Methodes.end(), 0) != plan.Methodes.end()
                       ? 0
                       : plan.Methodes.front();
  }

  int Executer(TCommandeLongue& longue) override {
    // Written before the first row: standard output that cannot take it stops
    // the command before any work.
    if (analyseur.isSet(json)) {
      tableauJson.emplace(longue.Sortie());
    } else {
      EcrireTexte(longue.Sortie(), LigneTableau(kEntetes, analyseur.isSet(large)));
    }
    bool marque = false;  // a test of a cipher row
    for (const TEntree entree : plan.Entrees) {
      for (const int m : plan.Methodes) {
        const stats::TMesureStats mesure = MesurerLigne(longue, entree, m);
        for (const stats::TResultatTest& t : stats::Tests(mesure.Chiffre)) marque |= t.Suspect();
        Ecrire(longue, mesure.Chiffre);
        if (AvecControle(m)) Ecrire(longue, mesure.Controle);
        if (sortieImage && m == methodeImage) {
          panneaux.push_back(Panneau(mesure, AvecControle(m), plan.Fichier));
        }
      }
    }
    Conclure(longue);
    return analyseur.isSet(strict) && marque ? 1 : 0;
  }

  // The rows measured stay a valid array; a standard output that cannot
  // take the bracket has nothing more to lose.
  void Interrompue() override {
    if (!tableauJson) return;
    try {
      tableauJson->Fermer();
    } catch (const std::exception&) {
    }
  }

 private:
  // --bytes, --input, --method, --plot and --force into the plan; 2 after
  // reporting a bad value.
  std::optional<int> LirePlan() {
    const auto n = Entier(analyseur.value(octets), kOctetsMin, kOctetsMax);
    if (!n) {
      return Usage(kCommande,
                   QStringLiteral("valeur incorrecte pour --bytes : « %1 » (de 1000 à 100000000)")
                       .arg(analyseur.value(octets)));
    }
    plan.Octets = *n;
    if (analyseur.isSet(entrees)) {
      plan.Entrees.clear();
      for (const QString& nom : analyseur.value(entrees).split(',')) {
        const auto e = EntreeNommee(nom);
        if (!e) {
          return Usage(kCommande, QStringLiteral("valeur incorrecte pour --input : « %1 » (a, "
                                                 "aleatoire ou croissante)")
                                      .arg(nom));
        }
        if (std::find(plan.Entrees.begin(), plan.Entrees.end(), *e) == plan.Entrees.end()) {
          plan.Entrees.push_back(*e);
        }
      }
    }
    if (const auto erreur = LireMethodes(analyseur, methode, kCommande, plan.Methodes)) {
      return *erreur;
    }
    nomImage = analyseur.isSet(image) ? OctetsArgument(analyseur.value(image)) : std::string();
    if (analyseur.isSet(image) && !TImageStats::Format(nomImage)) {
      return Usage(kCommande,
                   QStringLiteral("--plot attend un nom de fichier en .png ou .svg : « %1 »")
                       .arg(analyseur.value(image)));
    }
    if (analyseur.isSet(forcer) && !analyseur.isSet(image)) {
      return Usage(kCommande, QStringLiteral("--force ne sert qu'avec --plot"));
    }
    return std::nullopt;
  }

  // --file, opened for the rows of the last input; an empty file is refused.
  void OuvrirFichier() {
    plan.Fichier = OctetsArgument(analyseur.value(fichier));
    // Read in pieces: the run needs no memory in proportion to the file.
    fichierTeste =
        OuvrirFichierTeste(plan.Fichier, "les mesures le relisent du début pour chaque méthode");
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

  bool AvecControle(int methode) const { return cleControle && methode == methodeImage; }

  // One row, and its control's when measured, from the generator seeded
  // afresh with --seed.
  stats::TMesureStats MesurerLigne(TCommandeLongue& longue, TEntree entree, int m) {
    if (graine) GenerateurCommun().Ensemencer(*graine);
    stats::TDemandeStats demande{entree, m, plan.Octets, nullptr};
    if (entree == TEntree::Fichier) {
      fichierTeste->Flux.clear();
      fichierTeste->Flux.seekg(0);
      fichierTeste->Tampon.NouvellePasse();
      demande.Fichier = &fichierTeste->Flux;
    }
    // Each row reads the file to its end: the bytes it had at the open. A
    // file emptied since is told as changed, not as empty.
    const auto verifierFichier = [&] {
      if (entree != TEntree::Fichier) return;
      VerifierLecture(*fichierTeste, plan.Fichier);
      VerifierInchange(*fichierTeste, plan.Fichier, fichierTeste->Tampon.OctetsLus(),
                       fichierTeste->Taille, kPendantLaLecture);
    };
    const stats::TMesureStats mesure = [&] {
      try {
        if (AvecControle(m)) {
          return stats::MesurerAvecControle(demande, *cleControle, &longue.Progression());
        }
        stats::TMesureStats seule;
        seule.Chiffre = stats::MesurerStats(demande, &longue.Progression());
        return seule;
      } catch (const Exception&) {
        verifierFichier();
        throw;
      }
    }();
    verifierFichier();
    ligneEnCours.fetch_add(1);
    return mesure;
  }

  void Ecrire(TCommandeLongue& longue, const TLigneStats& ligne) {
    if (tableauJson) {
      tableauJson->Ajouter(ObjetStats(ligne));
    } else {
      EcrireTexte(longue.Sortie(), LigneStats(ligne, analyseur.isSet(large)));
    }
  }

  // After the last row: the array closed or the notes, then the picture.
  void Conclure(TCommandeLongue& longue) {
    if (tableauJson) {
      tableauJson->Fermer();
    } else {
      EcrireTexte(longue.Sortie(), QString::fromUtf8(kNotes));
    }
    if (sortieImage) {
      sortieImage->Ecrire(
          QStringLiteral("rzq stats : flux chiffré, méthode %1, %2 octets clairs par entrée")
              .arg(NomMethode(methodeImage), Nombre(plan.Octets)),
          panneaux);
    }
  }

  QCommandLineParser analyseur;
  const TOptionsCommunes communes{"les grilles, les choix de méthode et les octets aléatoires"};
  const QCommandLineOption octets{
      "bytes", "Octets clairs de chaque entrée, de 1000 à 100000000 (1000000 par défaut).", "N",
      "1000000"};
  const QCommandLineOption methode{
      "method",
      "Méthodes mesurées : each (1 à 5 seules, puis les cinq tirées au hasard pour chaque "
      "octet ; par défaut), all (les cinq au hasard seulement) ou 1 à 5 (cette méthode seule).",
      "all|1..5|each", "each"};
  const QCommandLineOption fichier{
      "file",
      "Mesure aussi le chiffrement de ce fichier, lu par morceaux (refusé comme par "
      "rzq filetest s'il n'est pas un fichier ordinaire).",
      "F"};
  const QCommandLineOption entrees{
      "input",
      "Mesure ces entrées seulement, séparées par des virgules : a, aleatoire (ou aléatoire, "
      "random) et croissante (ou rising), les noms de rzq flux --input et de la clé input du "
      "JSON.",
      "E[,E…]"};
  const QCommandLineOption json{
      "json",
      "Écrit un tableau JSON d'objets, un par ligne, au lieu du tableau aligné : input (a, "
      "aleatoire, croissante ou fichier), method (1 à 5, all, chacha20 pour le témoin), control, "
      "plain_bytes, cipher_bytes, blocks, method_share, entropy_bits, chi_square, "
      "serial_correlation, adjacent_equal, block_equal, block_repeat, word_repeat (comptes : "
      "count, expected), bit_serial (p1, p2 pour m = 2 à 9) et les p-values chi_square_p, "
      "monobit_p, runs_p, independence_p, serial_correlation_p, adjacent_equal_p, block_equal_p, "
      "block_repeat_p, word_repeat_2_p, word_repeat_3_p, word_repeat_4_p, byte_serial_p1, "
      "byte_serial_p2, bit_serial_p (null pour un test sans objet). Interrompu, le tableau est "
      "fermé sur les lignes mesurées."};
  const QCommandLineOption sansControle{"no-control", "Sans les lignes témoins (ChaCha20)."};
  const QCommandLineOption strict{
      "strict", "Statut 1 quand un test d'une ligne du chiffrement est marqué (!), 0 sinon."};
  const QCommandLineOption image{
      "plot",
      "Dessine aussi, dans FICHIER (.png ou .svg), pour chaque entrée, l'histogramme des "
      "fréquences des octets chiffrés et leur carte 16 × 16, les p-values des tests contre "
      "celles du témoin, et les comptes d'octets égaux et de répétitions contre leur attendu, "
      "pour la méthode all (ou la seule méthode demandée).",
      "FICHIER"};
  const QCommandLineOption forcer{"force", "Remplace le fichier de --plot s'il existe."};
  const QCommandLineOption silence = TCommandeLongue::OptionSilence();
  const QCommandLineOption large = OptionTableauComplet();

  TPlan plan;
  std::string nomImage;  // bytes of --plot's name; empty when none
  std::optional<uint32_t> graine;
  std::unique_ptr<stats::TCleControle> cleControle;
  std::atomic<int> nbLignes{0};
  std::atomic<int> ligneEnCours{1};
  std::unique_ptr<TFichierTeste> fichierTeste;
  std::unique_ptr<TImageStats> sortieImage;
  int methodeImage = 0;
  std::vector<TPanneauImage> panneaux;
  std::optional<TTableauJson> tableauJson;
};

}  // namespace

int Stats(const QStringList& arguments) {
  TStats commande;
  return LancerCommandeLongue(commande, arguments);
}

}  // namespace rzq::cli
