// rzq evaluate: the cipher judged across many keys, in worker processes, on
// one machine or, by slices merged afterwards, on many.

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Arguments.h"
#include "CommandeLongue.h"
#include "Commandes.h"
#include "EvaluationDocument.h"
#include "EvaluationTravailleurs.h"
#include "ImageStats.h"
#include "Mesures.h"
#include "Options.h"
#include "RaisonSysteme.h"
#include "RZQEvaluation.h"
#include "RZQTools.h"
#include "Tableau.h"
#include "TexteOctets.h"

namespace rzq::cli {

namespace {

using stats::TComptesEvaluation;
using stats::TPlanEvaluation;

constexpr const char* kCommande = "evaluate";
constexpr const char* kDescription =
    "Juge le chiffrement sur N clés, comme le NIST a jugé les candidats à l'AES : pour chaque "
    "clé (une graine de 32 bits du générateur, tirée de --seed S), chaque méthode demandée et "
    "chaque type de données, une séquence passe par chacun des tests de rzq stats. Types de "
    "données : les entrées de rzq stats (a, aléatoire : clair aléatoire sous une clé "
    "aléatoire, croissante), les clairs de faible et de forte densité (chaque bloc de 128 bits "
    "à au plus deux uns, ou deux zéros), l'avalanche du clair (le flux d'un texte clair contre "
    "celui du même texte à un bit inversé, même clé, XOR octet à octet depuis le bloc de "
    "l'octet inversé), l'avalanche de la clé (un même clair sous deux graines qui diffèrent "
    "d'un bit, XOR depuis le début) et la corrélation clair/chiffré (chaque octet chiffré XOR "
    "son octet clair).\n"
    "Pour chaque type, méthode et test : la proportion de séquences qui passent à α = 0,01, "
    "marquée (!) hors de p̂ ± 3·√(p̂(1−p̂)/m), et l'uniformité des p-values (khi-deux sur 10 "
    "classes), marquée sous 0,0001 à partir de 55 séquences ; puis la part des bits chiffrés "
    "changés par l'avalanche selon la distance (idéal : 0,5).\n"
    "Les clés se mesurent dans des processus de mesure (--jobs), chacun tel que rzq stats "
    "--seed K pour la clé K. --keys-from A --keys-to B --partial mesure les clés A à B − 1 et "
    "écrit leurs comptes ; rzq evaluate --merge FICHIER… en donne exactement les chiffres de "
    "l'évaluation entière.\n"
    "Statut de sortie : 0, ou avec --strict 1 si une ligne est marquée ou si des clés manquent ; "
    "2 sur une erreur ou un usage incorrect ; 129, 130 ou 143 sur un arrêt (ce qui a été mesuré "
    "est "
    "écrit).";

constexpr std::uint64_t kClesParDefaut = 5000;
// This ceiling and the next are also spelled out in LirePlan's usage messages and in the options'
// help, so a change here has to be carried there.
constexpr std::uint64_t kClesMax = 100'000'000;
constexpr std::uint64_t kOctetsMax = 10'000'000;

// The document's bytes, as the whole run writes them.
QString TexteJson(const QJsonObject& document) {
  // The indented form matters: its first line is a lone brace whatever the object holds, which
  // lets EcrireDebut send that line before the first key is measured.
  return QString::fromUtf8(QJsonDocument(document).toJson());
}

// A slice's file read whole (a pipe too, as a shell's <(…) gives it); a
// folder or an error of the system is told in French with its reason.
std::string LireTranche(const std::string& nom) {
  // Opening a folder read-only succeeds and read then fails with EISDIR, so a folder is told by
  // the throw inside the loop, not by the one just below.
  const int fd = ::open(nom.c_str(), O_RDONLY | O_CLOEXEC);
  const auto impossible = [&nom](int erreur) {
    return Exception("Impossible de lire « " + TexteAffichable(nom) + " » : " +
                     RaisonSysteme(erreur));
  };
  if (fd < 0) throw impossible(errno);
  std::string octets;
  char morceau[65536];
  for (;;) {
    // Reads until 0 rather than by the file's size, because a pipe has no size to ask for and may
    // hand over less than a full buffer at a time.
    const ssize_t n = ::read(fd, morceau, sizeof morceau);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may change errno and so the reason shown.
      const int erreur = errno;
      ::close(fd);
      throw impossible(erreur);
    }
    octets.append(morceau, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return octets;
}

// What --merge reads: every slice of one run.
TComptesEvaluation Fusionner(const QStringList& fichiers, TPlanEvaluation& plan) {
  // Needs at least one name, which LireFusion has checked: with an empty list, plan would keep
  // what the caller had in it. An unreadable, malformed or foreign file ends the merge by an
  // exception, before Executer writes any figure.
  TComptesEvaluation comptes;
  bool premier = true;
  for (const QString& fichier : fichiers) {
    const std::string nom = OctetsArgument(fichier);
    const std::string octets = LireTranche(nom);
    QJsonParseError erreur{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(octets), &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject()) {
      throw Exception("« " + TexteAffichable(nom) + " » n'est pas un comptage partiel lisible");
    }
    TPlanEvaluation sien;
    TComptesEvaluation leurs;
    try {
      leurs = LirePartiel(document.object(), sien);
    } catch (const Exception& e) {
      // Caught to put the file's name before the reader's message; without it the user could not
      // tell which of several slices is refused.
      throw Exception("« " + TexteAffichable(nom) + " » : " + e.what());
    }
    if (premier) {
      // The first slice sets the plan and the later ones must agree with it on the four fields
      // compared here. After a first file of seed 7 and 5000 keys, one of seed 8 or of 6000 keys
      // is refused, as its counts belong to another run.
      plan = sien;
    } else if (sien.Graine != plan.Graine || sien.Cles != plan.Cles || sien.Octets != plan.Octets ||
               sien.Methodes != plan.Methodes) {
      throw Exception("« " + TexteAffichable(nom) +
                      " » vient d'une autre évaluation (graine, clés, octets ou méthodes)");
    }
    premier = false;
    comptes.Fusionner(leurs);
  }
  return comptes;
}

// The keys [debut, fin) measured by the workers (or the slices read back by
// --merge), then the figures of what was measured: whole, or, after a stop,
// those of the keys measured, still a valid document.
class TEvaluate final : public TEtapesCommande {
 public:
  // The steps share their state through the members: parsing fills the plan, the key range and the
  // flags, measuring or merging fills comptes, and Texte turns plan and comptes into the output.
  // ecrit remembers which start of that output is already out.
  TEvaluate() : TEtapesCommande(kCommande) {}

  std::optional<int> Analyser(const QStringList& arguments) override {
    analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
    travailleur.setFlags(QCommandLineOption::HiddenFromHelp);
    analyseur.addOptions({communes.Aide, cles, octets, methode, communes.Graine, travaux, depuis,
                          jusqua, partiel, fusion, json, large, strict, image, forcer, silence,
                          travailleur});
    // Qualified because the member being defined hides the free function of the same name.
    if (const auto statut = rzq::cli::Analyser(analyseur, communes, arguments, kCommande,
                                               "Usage: rzq evaluate [options] | --merge FICHIER…")) {
      return *statut;
    }
    enFusion = analyseur.isSet(fusion);
    enPartiel = analyseur.isSet(partiel);
    // The order counts: LirePlan tests enPartiel, set just above, and LireTranche takes its bounds
    // from plan.Cles. A merge skips LirePlan, and its plan comes later from the files, through
    // Fusionner.
    if (const auto erreur = enFusion ? LireFusion() : LirePlan()) return *erreur;
    if (const auto erreur = LireTranche()) return *erreur;
    if (const auto erreur = LireSorties()) return *erreur;
    // At least 1 for a measure, since the bounds checked in LireTranche keep debut below fin. With
    // --keys 5000 --keys-from 1000 --keys-to 2000, it is 1000.
    aMesurer = fin - debut;
    return std::nullopt;
  }

  TLigne Ligne() override {
    return {analyseur.isSet(silence), [this](const TProgression& p) {
              const double secondes = p.Secondes();
              const std::uint64_t faites = p.UnitesFaites();
              std::string rythme;
              // The pace waits for a first key and a tenth of a second, which avoids a division by
              // zero and a wild early figure. Thirty keys in 12 seconds then show as 2.5 per
              // second.
              if (faites > 0 && secondes > 0.1) {
                rythme = " - " + Decimal(static_cast<double>(faites) / secondes, 2).toStdString() +
                         " clés/s";
              }
              return TexteAvancementLignes(p, "clés", faites, aMesurer, rythme);
            }};
  }

  // The picture is checked before the long run: a name that cannot serve is
  // told at once.
  void Preparer(TCommandeLongue& longue) override {
    // Kept because EcrireDebut and EcrireReste are not handed longue, and Interrompue has no
    // parameter to pass them. It must be set before any of them writes.
    sortie = longue.Sortie();
    if (!nomImage.empty()) {
      sortieImage = std::make_unique<stats::TImageStats>(nomImage, analyseur.isSet(forcer));
    }
  }

  int Executer(TCommandeLongue& longue) override {
    if (enFusion) {
      // Replaces the plan by the one the slices carry. No start has been written in this mode, so
      // ecrit is empty and EcrireReste below writes the whole text.
      comptes = Fusionner(analyseur.positionalArguments(), plan);
    } else {
      MesurerCles(longue);
      if (!analyseur.isSet(silence)) Resumer(longue);
    }
    // The figures go out before the picture is drawn, so a failure while drawing it does not lose
    // them.
    EcrireReste();
    if (sortieImage) {
      sortieImage->Ecrire(QStringLiteral("rzq evaluate : avalanche"), TailleImageAvalanche(),
                          [&](QPainter& p) { DessinerAvalanche(p, plan, comptes); });
    }
    // The second test matters for a merge with a slice left out: files holding keys 0 to 1999 and
    // 3000 to 4999 of 5000 give 4000 measured keys, hence status 1 even when no row is marked.
    if (analyseur.isSet(strict) &&
        (LignesMarquees(comptes) > 0 || comptes.ClesMesurees() != plan.Cles)) {
      return 1;
    }
    return 0;
  }

  // The workers are ended and waited for by now: what they measured is
  // written, without the picture.
  void Interrompue() override { EcrireReste(); }

  // Counts against the range asked of this process, not the whole evaluation: a slice of 1000 keys
  // stopped after 120 reports 120 out of 1000.
  QString PrecisionArret() const override {
    return QStringLiteral(" (%1 clés mesurées sur %2)").arg(comptes.ClesMesurees()).arg(aMesurer);
  }

 private:
  // With --merge: none of the options of a measure, and at least one file.
  std::optional<int> LireFusion() {
    // Those options describe a measure, whose values a merge takes from its files, so they are
    // refused rather than silently ignored. Refusing --partial here also means that enFusion and
    // enPartiel are never both true once parsing has succeeded.
    for (const QCommandLineOption* o :
         {&cles, &octets, &methode, &communes.Graine, &travaux, &depuis, &jusqua, &partiel}) {
      if (analyseur.isSet(*o)) {
        return Usage(kCommande,
                     QStringLiteral("--%1 ne sert pas avec --merge").arg(o->names().last()));
      }
    }
    if (analyseur.positionalArguments().isEmpty()) {
      return Usage(kCommande, QStringLiteral("--merge attend au moins un fichier"));
    }
    return std::nullopt;
  }

  // --keys, --bytes, --method and --seed into the plan; a worker measures
  // from here, and its status ends the command.
  std::optional<int> LirePlan() {
    if (const auto erreur = RefuserArguments(analyseur, kCommande)) return *erreur;
    const auto n = Entier(analyseur.value(cles), 1, kClesMax);
    if (!n) return Incorrecte("keys", cles, "de 1 à 100000000");
    plan.Cles = *n;
    const auto l = Entier(analyseur.value(octets), stats::kOctetsMinEvaluation, kOctetsMax);
    if (!l) return Incorrecte("bytes", octets, "de 10000 à 10000000");
    plan.Octets = *l;
    if (const auto erreur = LireMethodes(analyseur, methode, kCommande, plan.Methodes)) {
      return *erreur;
    }
    // Stays empty without --seed, so the checks below can still tell a seed the user gave from one
    // drawn for this run.
    std::optional<std::uint32_t> graine;
    if (const auto erreur = AppliquerGraine(analyseur, communes, kCommande, &graine)) {
      return *erreur;
    }
    // Without --seed, the run's seed is drawn from the machine, and written
    // out so that the run can be replayed.
    plan.Graine = graine ? *graine : GenerateurCommun().Next();
    // A worker leaves here with its own status, returned through Analyser, so it never builds a
    // TCommandeLongue: no progress line and no stop handlers of its own. It must come after the
    // plan is complete, seed included, since that plan is all it is given.
    if (analyseur.isSet(travailleur)) return TravaillerEvaluation(plan);
    if ((analyseur.isSet(depuis) || analyseur.isSet(jusqua)) && !enPartiel) {
      return Usage(kCommande, QStringLiteral("--keys-from et --keys-to servent avec --partial"));
    }
    // Without a common seed, each slice would draw its own, and Fusionner would later refuse to
    // join their files, after the long runs were done.
    if ((analyseur.isSet(depuis) || analyseur.isSet(jusqua)) && !graine) {
      return Usage(kCommande,
                   QStringLiteral("--keys-from et --keys-to demandent --seed : chaque tranche "
                                  "doit mesurer les clés de la même évaluation"));
    }
    return std::nullopt;
  }

  // --keys-from, --keys-to and --jobs.
  std::optional<int> LireTranche() {
    fin = plan.Cles;
    if (analyseur.isSet(depuis)) {
      // plan.Cles is at least 1 by now, so the subtraction cannot wrap around. The highest start
      // allowed leaves one key to measure.
      const auto a = Entier(analyseur.value(depuis), 0, plan.Cles - 1);
      if (!a) return Incorrecte("keys-from", depuis, "de 0 à N − 1");
      debut = *a;
    }
    if (analyseur.isSet(jusqua)) {
      // Read after debut because its lower bound depends on it, which rules out an empty or
      // reversed range. With N = 5000 and --keys-from 4999, the one end accepted is 5000.
      const auto b = Entier(analyseur.value(jusqua), debut + 1, plan.Cles);
      if (!b) return Incorrecte("keys-to", jusqua, "au-delà de --keys-from, au plus N");
      fin = *b;
    }
    // The default is set first and --jobs then overrides it. The option declares no default value
    // of its own, so its text is read only when it is set.
    processus = ProcesseursPermis();
    if (analyseur.isSet(travaux)) {
      const auto j = Entier(analyseur.value(travaux), 1, 4096);
      if (!j) return Incorrecte("jobs", travaux, "de 1 à 4096");
      processus = static_cast<int>(*j);
    }
    return std::nullopt;
  }

  // --plot, --force, and what --partial refuses.
  std::optional<int> LireSorties() {
    nomImage = analyseur.isSet(image) ? OctetsArgument(analyseur.value(image)) : std::string();
    // --partial is tested first, and the message repeats that test: with both --partial and a bad
    // file name, the user is told about --partial.
    if (analyseur.isSet(image) && (enPartiel || !stats::TImageStats::Format(nomImage))) {
      return Usage(kCommande,
                   enPartiel
                       ? QStringLiteral("--plot ne sert pas avec --partial")
                       : QStringLiteral("--plot attend un nom de fichier en .png ou .svg : « %1 »")
                             .arg(analyseur.value(image)));
    }
    if (analyseur.isSet(forcer) && !analyseur.isSet(image)) {
      return Usage(kCommande, QStringLiteral("--force ne sert qu'avec --plot"));
    }
    // A slice writes raw counts, whose format is fixed and which carry no verdict, so options that
    // choose a presentation or a failing status have nothing to act on.
    if (enPartiel && (analyseur.isSet(json) || analyseur.isSet(large) || analyseur.isSet(strict))) {
      return Usage(kCommande, QStringLiteral("--partial écrit des comptes : ni --json, ni --wide, "
                                             "ni --strict"));
    }
    return std::nullopt;
  }

  // A value out of its bounds: reported, 2.
  int Incorrecte(const char* nom, const QCommandLineOption& option, const char* bornes) const {
    return Usage(kCommande, QStringLiteral("valeur incorrecte pour --%1 : « %2 » (%3)")
                                .arg(QString::fromUtf8(nom), analyseur.value(option),
                                     QString::fromUtf8(bornes)));
  }

  // The keys measured by the workers, each counted as it comes; a stop leaves
  // once the workers are ended and waited for.
  void MesurerCles(TCommandeLongue& longue) {
    // A JSON text opens with the same line whatever the counts, so it can go out before any
    // measure. The table waits for the callback below, once a first key has been counted.
    if (enPartiel || analyseur.isSet(json)) EcrireDebut();
    longue.Progression().Commencer(aMesurer);
    // The workers get the seed as resolved in plan, so a drawn seed reaches them like a typed one,
    // and the number of keys of the whole evaluation, not of the slice. The slice's own range goes
    // to Mesurer instead.
    const std::vector<std::string> options = {"evaluate", "--worker",
                                              "--seed",   std::to_string(plan.Graine),
                                              "--keys",   std::to_string(plan.Cles),
                                              "--bytes",  std::to_string(plan.Octets),
                                              "--method", analyseur.value(methode).toStdString()};
    // No more processes than keys: with 15 processors and 4 keys to measure, 4 are asked for.
    // aMesurer is at least 1 here, so the number is never zero.
    TTravailleurs travailleurs(static_cast<int>(std::min<std::uint64_t>(processus, aMesurer)),
                               options);
    travailleurs.Mesurer(debut, fin, longue.Progression(), [&](const stats::TMesureCle& m) {
      // The key is counted before EcrireDebut builds the text, so the table's head is taken from
      // counts that are no longer empty. EcrireDebut does nothing on later keys.
      comptes.Ajouter(m, plan.Methodes);
      EcrireDebut();
    });
  }

  // The run's pace, on standard error.
  void Resumer(TCommandeLongue& longue) const {
    // Reached when Mesurer returns normally; a stop leaves MesurerCles as an exception and skips
    // this summary. That is why the rate uses aMesurer rather than the keys in comptes.
    const double secondes = longue.Progression().Secondes();
    EcrireErreur(longue.Erreurs(),
                 QStringLiteral("rzq evaluate : %1 clés en %2 - %3 clés/s, %4 processus\n")
                     .arg(aMesurer)
                     .arg(QString::fromStdString(FormaterDuree(secondes)),
                          Decimal(static_cast<double>(aMesurer) / secondes, 2))
                     .arg(std::min<std::uint64_t>(processus, aMesurer)));
  }

  // What the run writes, whole, from the counts so far.
  QString Texte() const {
    // Tested in the same order as the options exclude each other: LireSorties has already refused
    // --json and --wide with --partial. The text is rebuilt from the current counts at each call,
    // and nothing is cached but its start, in ecrit.
    if (enPartiel) return TexteJson(DocumentPartiel(plan, comptes));
    if (analyseur.isSet(json)) return TexteJson(DocumentEvaluation(plan, comptes));
    return TableauEvaluation(plan, comptes, analyseur.isSet(large));
  }

  // The run's start is written as soon as it is known (the JSON's first line
  // at once, the table's head with the first key), so that standard output
  // that cannot take it stops the run at its start.
  void EcrireDebut() {
    // A non-empty ecrit means the first line is already out, which makes repeated calls harmless
    // and keeps that line from being written twice.
    if (!ecrit.isEmpty()) return;
    const QString texte = Texte();
    // Takes the first line with its newline: for a JSON text that is the brace and the newline,
    // two characters. A text without a newline gives -1 + 1 = 0, so ecrit would stay empty.
    ecrit = texte.left(texte.indexOf('\n') + 1);
    EcrireTexte(sortie, ecrit);
  }

  // The rest of the text, after what its start wrote.
  void EcrireReste() const {
    const QString texte = Texte();
    // What was sent cannot be taken back, so the first line must not depend on the counts. Anyone
    // adding a running figure to it would end here at the close of a run instead of writing a
    // document made of two halves.
    if (!texte.startsWith(ecrit)) throw std::logic_error("rzq evaluate: the table's head changed");
    EcrireTexte(sortie, texte.mid(ecrit.size()));
  }

  QCommandLineParser analyseur;
  const TOptionsCommunes communes{"les clés de l'évaluation"};
  // The default goes through the parser as text, so LirePlan reads and checks it by the same path
  // as a typed value. The same holds for --bytes and --method.
  const QCommandLineOption cles{
      "keys",
      QStringLiteral("Clés de l'évaluation, de 1 à 100000000 (%1 par défaut, environ une "
                     "minute sur 15 processeurs libres).")
          .arg(kClesParDefaut),
      "N", QString::number(kClesParDefaut)};
  const QCommandLineOption octets{
      "bytes", "Octets clairs de chaque entrée faite, de 10000 à 10000000 (100000 par défaut).",
      "N", "100000"};
  const QCommandLineOption methode{
      "method",
      "Méthodes mesurées : all (les cinq tirées au hasard pour chaque octet ; par défaut), "
      "each (1 à 5 seules, puis les cinq au hasard) ou 1 à 5 (cette méthode seule).",
      "all|1..5|each", "all"};
  const QCommandLineOption travaux{
      "jobs", "Processus de mesure (par défaut, les processeurs dont ce processus dispose).", "N"};
  const QCommandLineOption depuis{"keys-from",
                                  "Première clé mesurée (0 par défaut ; avec --partial).", "A"};
  const QCommandLineOption jusqua{
      "keys-to", "Fin des clés mesurées, exclue (N par défaut ; avec --partial).", "B"};
  const QCommandLineOption partiel{
      "partial", "Écrit les comptes des clés mesurées (JSON, pour --merge) au lieu des chiffres."};
  const QCommandLineOption fusion{
      "merge",
      "Lit les comptes partiels des FICHIERS donnés et écrit les chiffres de leur "
      "réunion, ceux de l'évaluation entière."};
  const QCommandLineOption json{
      "json",
      "Écrit un document JSON (seed, keys, keys_measured, complete, bytes, methods, alpha, "
      "marked, rows, avalanche) au lieu du tableau aligné."};
  const QCommandLineOption strict{
      "strict", "Statut 1 si une ligne est marquée ou si des clés n'ont pas été mesurées."};
  const QCommandLineOption image{
      "plot", "Dessine aussi, dans FICHIER (.png ou .svg), les courbes d'avalanche.", "FICHIER"};
  const QCommandLineOption forcer{"force", "Remplace le fichier de --plot s'il existe."};
  // The one option here that is not const, since Analyser still sets its flag to hide it from the
  // help. MesurerCles passes it to the processes it starts.
  QCommandLineOption travailleur{"worker"};
  const QCommandLineOption silence = TCommandeLongue::OptionSilence();
  const QCommandLineOption large = OptionTableauComplet();

  bool enFusion = false;
  bool enPartiel = false;
  TPlanEvaluation plan;
  // The measured keys are those from debut up to, but not including, fin, so slices 0 to 2000 and
  // 2000 to 5000 join without a shared key.
  std::uint64_t debut = 0;
  std::uint64_t fin = 0;
  std::uint64_t aMesurer = 0;
  int processus = 0;
  std::string nomImage;  // bytes of --plot's name; empty when none
  std::FILE* sortie = nullptr;
  std::unique_ptr<stats::TImageStats> sortieImage;
  TComptesEvaluation comptes;
  QString ecrit;  // what the start wrote
};

}  // namespace

int Evaluate(const QStringList& arguments) {
  // One object serves one run: comptes and ecrit are never reset, so a second run needs a new one.
  TEvaluate commande;
  return LancerCommandeLongue(commande, arguments);
}

}  // namespace rzq::cli
