// rzq flux: the raw cipher stream of one input on standard output, for the
// test batteries that read a stream (ent, dieharder, PractRand).

#include <unistd.h>

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Arguments.h"
#include "CommandeLongue.h"
#include "Commandes.h"
#include "FichierTeste.h"
#include "FluxDescripteurs.h"
#include "Mesures.h"
#include "Options.h"
#include "RZQChiffre.h"
#include "RZQFluxEntree.h"
#include "Tableau.h"

namespace rzq::cli {

namespace {

using stats::TEntree;

// Encrypts one clear input, generated or read, and writes the cipher bytes to standard output with
// nothing around them. Analyser turns the options into plan and methodes and opens the input,
// Preparer gives the progress its total, and Executer creates the encoder and has ChiffrerEntree
// carry the bytes from plan to the output. plan.Fichier points to a stream held by the TFlux
// object itself, which must therefore stay in place until the run ends. Seeding comes before the
// encoder's creation, and a draw added between the two would change every seeded stream.
constexpr const char* kCommande = "flux";
constexpr const char* kDescription =
    "Écrit sur la sortie standard le flux chiffré brut d'une entrée : les blocs de 2, 3 ou 4 "
    "octets de chaque octet clair, bout à bout, sans en-tête, longueur ni marque, tels que le "
    "codeur les produit. L'entrée est l'une de celles des autotests (--input : la lettre a "
    "répétée, des octets aléatoires, les valeurs croissantes 1, 2, …, 255, 0, 1, …), sans fin "
    "ou de N octets clairs (--bytes), ou un fichier (--file, - pour l'entrée standard), lu "
    "jusqu'au bout ou sur ses N premiers octets. Le codeur est neuf ; avec --seed S, le flux "
    "est celui du générateur initialisé avec S, puis d'un codeur créé, puis des octets "
    "clairs, sans autre tirage. Une entrée des autotests est produite et chiffrée par le code "
    "même de rzq stats, dont chaque ligne part du générateur amorcé avec la graine : avec la "
    "même graine et la même méthode, le flux d'une entrée est celui que rzq stats mesure "
    "pour elle.\n"
    "Le flux est binaire : la sortie standard doit être un fichier ou un tube (rzq flux "
    "--input aleatoire | ent, | dieharder -g 200 -a, | RNG_test stdin).\n"
    "Statut de sortie : 0 quand le flux est écrit en entier ou que le lecteur ferme le tube "
    "(sans message), 2 sur une erreur ou un usage incorrect.";

constexpr const char* kTerminal =
    "La sortie standard est un terminal : le flux chiffré est binaire. Redirigez-la vers un "
    "fichier ou un programme, par exemple : rzq flux --input aleatoire | ent";

// The progress line: the share when the size is known, the volume otherwise.
std::string TexteAvancement(const TProgression& p) {
  // A total of 0 stands for an unknown size, as with --input and no --bytes; an empty file also
  // takes the volume form below.
  if (p.UnitesTotales() > 0) return FormaterAvancement(p.Part(), p.UnitesFaites(), p.Secondes());
  const std::string debit = FormaterDebit(p.UnitesFaites(), p.Secondes());
  // The dash belongs to the rate: when FormaterDebit returns an empty text, both are left out.
  return FormaterVolume(p.UnitesFaites()) + " clairs chiffrés" +
         (debit.empty() ? "" : " - " + debit);
}

// The stream of one input: a reader that closes the pipe ends it, with 0.
class TFlux final : public TEtapesCommande {
 public:
  TFlux() : TEtapesCommande(kCommande) {}

  std::optional<int> Analyser(const QStringList& arguments) override {
    analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
    analyseur.addOptions(
        {communes.Aide, entree, fichier, octets, methode, communes.Graine, nonSecurise, silence});
    if (const auto fin = rzq::cli::Analyser(analyseur, communes, arguments, kCommande,
                                            "rzq flux (--input E | --file F) [options] > SORTIE")) {
      return *fin;
    }
    if (const auto erreur = RefuserArguments(analyseur, kCommande)) return *erreur;
    if (const auto erreur = LirePlan()) return *erreur;
    // Before anything is opened or drawn: a terminal would only show garbage.
    if (::isatty(STDOUT_FILENO) == 1) throw Exception(kTerminal);
    if (const auto erreur = AppliquerGraine(analyseur, communes, kCommande)) return *erreur;
    OuvrirEntree();
    return std::nullopt;
  }

  TLigne Ligne() override { return {analyseur.isSet(silence), TexteAvancement, kRegle}; }

  void Preparer(TCommandeLongue& longue) override {
    // The total is the smaller of --bytes and the file's size: --bytes 1000 gives 600 for a file
    // of 600 bytes and 1000 for one of 5000. Without --bytes it is the file's size. For standard
    // input and the generated inputs fichierTeste is null, so only --bytes counts, and 0 means
    // unknown.
    std::uint64_t total = plan.Octets.value_or(0);
    if (fichierTeste && (!plan.Octets || fichierTeste->Taille < total))
      total = fichierTeste->Taille;
    longue.Progression().Commencer(total);
  }

  int Executer(TCommandeLongue& longue) override {
    // Declared ahead of sortie, so it is destroyed after it and SIGPIPE stays off for as long as
    // the output stream exists.
    const TSansSigpipe sansSigpipe;
    TSortieStandard sortie;
    try {
      // LirePlan accepted exactly one entry, so front() is valid here.
      const std::unique_ptr<TRZQChiffre> chiffre = TRZQChiffre::PourMethode(methodes.front());
      chiffre->ModeSecurise = !analyseur.isSet(nonSecurise);
      const std::uint64_t lus =
          stats::ChiffrerEntree(*chiffre, plan, sortie, &longue.Progression());
      // Only a file opened by name has a size to check against; standard input and the generated
      // inputs skip this. A closed pipe jumps past it too, since the reader then decided how much
      // was read.
      if (fichierTeste) {
        VerifierLecture(*fichierTeste, nom);
        // The file read whole, or its first --bytes: the bytes it had at the open.
        const std::uint64_t prevus =
            plan.Octets ? std::min(*plan.Octets, fichierTeste->Taille) : fichierTeste->Taille;
        // prevus is capped by the size taken at the open: --bytes 100 on a file of 40 bytes
        // expects 40, not 100.
        VerifierInchange(*fichierTeste, nom, lus, prevus, kPendantLaLecture);
      }
    } catch (const ETubeFerme&) {
      // The reader has had enough: the stream ends there, as it is meant to.
      return 0;
    }
    return 0;
  }

 private:
  // The stream never goes to a pager: the progress shows wherever it goes.
  static constexpr TRegleLigne kRegle = TRegleLigne::SortieQuelconque;

  // --input or --file, --bytes and --method into the plan; 2 after reporting
  // a bad value.
  std::optional<int> LirePlan() {
    // The two flags are equal when both options are given or neither is, so one test catches both
    // mistakes and the message then tells them apart.
    if (analyseur.isSet(entree) == analyseur.isSet(fichier)) {
      return Usage(kCommande, analyseur.isSet(entree)
                                  ? QStringLiteral("--input et --file s'excluent")
                                  : QStringLiteral("aucune entrée : --input ou --file"));
    }
    if (analyseur.isSet(entree)) {
      const auto e = EntreeNommee(analyseur.value(entree));
      if (!e) {
        return Usage(kCommande,
                     QStringLiteral("valeur incorrecte pour --input : « %1 » (a, aleatoire ou "
                                    "croissante)")
                         .arg(analyseur.value(entree)));
      }
      plan.Entree = *e;
    } else {
      plan.Entree = TEntree::Fichier;
    }
    // Without --bytes plan.Octets stays empty, which means no limit. The minimum of 1 keeps a
    // requested count distinct from the 0 that Preparer uses for an unknown size.
    if (analyseur.isSet(octets)) {
      const auto n = Entier(analyseur.value(octets), 1, std::numeric_limits<std::uint64_t>::max());
      if (!n) {
        return Usage(kCommande, QStringLiteral("valeur incorrecte pour --bytes : « %1 » (un "
                                               "entier d'au moins 1)")
                                    .arg(analyseur.value(octets)));
      }
      plan.Octets = *n;
    }
    const auto demandees = MethodesDemandees(analyseur.value(methode));
    // A choice that yields several methods is refused as well: one stream comes from one encoder.
    if (!demandees || demandees->size() != 1) {
      return Usage(kCommande, QStringLiteral("valeur incorrecte pour --method : « %1 » (all, ou "
                                             "de 1 à 5)")
                                  .arg(analyseur.value(methode)));
    }
    methodes = *demandees;
    return std::nullopt;
  }

  // The file is opened before the encoder is drawn, and draws nothing.
  void OuvrirEntree() {
    // nom stays empty for a generated input, so neither branch below applies and plan.Fichier is
    // left alone.
    nom =
        plan.Entree == TEntree::Fichier ? OctetsArgument(analyseur.value(fichier)) : std::string();
    // A lone dash always means standard input; a file of that name has to be given as ./- instead.
    if (nom == "-") {
      plan.Fichier = &entreeStandardFlux;
    } else if (plan.Entree == TEntree::Fichier) {
      fichierTeste = OuvrirFichierTeste(
          nom, "un tube ou un périphérique se lit sur l'entrée standard (--file -)");
      // The stream belongs to *fichierTeste, so fichierTeste must not be reset or replaced before
      // the run is over.
      plan.Fichier = &fichierTeste->Flux;
    }
  }

  QCommandLineParser analyseur;
  const TOptionsCommunes communes{"le flux"};
  const QCommandLineOption entree{
      "input",
      "Entrée des autotests : a (la lettre a répétée), aleatoire ou aléatoire (octets "
      "aléatoires, tirés chacun juste avant d'être chiffré) ou croissante (1, 2, …, 255, 0, 1, "
      "…).",
      "a|aleatoire|croissante"};
  const QCommandLineOption fichier{
      "file",
      "Chiffre ce fichier (refusé comme par rzq filetest s'il n'est pas un fichier ordinaire), "
      "ou l'entrée standard pour -.",
      "F"};
  const QCommandLineOption octets{
      "bytes",
      "Octets clairs à chiffrer (au moins 1) : sans cette option, l'entrée des autotests est "
      "sans fin et le fichier est lu jusqu'au bout.",
      "N"};
  const QCommandLineOption methode{
      "method",
      "Méthode : all (les cinq tirées au hasard pour chaque octet ; par défaut) ou 1 à 5 (cette "
      "méthode seule).",
      "all|1..5", "all"};
  const QCommandLineOption nonSecurise{"no-secure", "Sans le mode sécurisé."};
  // Built from the same kRegle that Ligne returns, so the option and the progress line cannot
  // follow different rules.
  const QCommandLineOption silence = TCommandeLongue::OptionSilence(kRegle);

  stats::TEntreeClaire plan;
  // Holds exactly one element once LirePlan has succeeded.
  std::vector<int> methodes;
  std::string nom;  // the file's bytes, "-" for standard input
  // Null unless --file names something other than a dash; Preparer and Executer test it to know
  // whether a size is available.
  std::unique_ptr<TFichierTeste> fichierTeste;
  // Must stay declared before entreeStandardFlux, which keeps its address: members are destroyed
  // in reverse order, so the buffer outlives the stream that uses it.
  TEntreeStandard lecteurStandard;
  std::istream entreeStandardFlux{&lecteurStandard};
};

}  // namespace

int Flux(const QStringList& arguments) {
  // Lives in this frame for the whole run, which keeps the pointer in plan.Fichier valid.
  TFlux commande;
  return LancerCommandeLongue(commande, arguments);
}

}  // namespace rzq::cli
