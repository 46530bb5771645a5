// rzq speed: how fast each encoding method encrypts and decrypts on this
// machine, as a table on standard output or as JSON for scripts.
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CommandeLongue.h"
#include "Commandes.h"
#include "Mesures.h"
#include "Options.h"
#include "RZQVitesse.h"
#include "Tableau.h"

namespace rzq::cli {

namespace {

// Measures every combination of form, method and mode that the options ask for, and writes each
// row as soon as it is known. Analyser checks the options, LirePlan stores them in plan, and
// nbLignes is counted from it; Preparer then announces the total work, and Executer walks the
// plan, calling Mesurer for each row. Preparer, Executer and the progress text all rely on plan
// and nbLignes, so they must come after a successful Analyser. The row counter ligneEnCours links
// the measuring loop to the progress text, and a single round trip that fails turns the final
// status into 1.
constexpr const char* kCommande = "speed";
constexpr const char* kDescription =
    "Mesure la vitesse du chiffrement et du déchiffrement RZQ sur cette machine, pour chaque "
    "méthode demandée et chaque mode demandé : un codeur neuf chiffre en boucle 1 Mio d'octets "
    "aléatoires pendant environ S secondes, puis un décodeur en phase déchiffre tout ce qui a "
    "été chiffré, chronométré à part, et chaque octet déchiffré est comparé à l'octet chiffré. "
    "Le chronomètre compte le temps de processeur de la mesure : un arrêt du processus "
    "(Ctrl-Z) ou le temps pris par d'autres programmes n'y entre pas.\n"
    "Chaque mesure passe par la forme du noyau de flux demandée (--form ; par défaut celle en "
    "usage, que la variable d'environnement RZQ_FORM peut imposer).\n"
    "Débits en mégaoctets (Mo, 10^6 octets) clairs par seconde. Avec les options par défaut "
    "(12 mesures d'une seconde de chiffrement), la commande dure environ une demi-minute.\n"
    "Statut de sortie : 0 si chaque aller-retour a redonné les octets chiffrés, 1 sinon (la "
    "mesure en cause est nommée sur la sortie d'erreur), 2 sur une erreur ou un usage "
    "incorrect.";

// Both limits are accepted values. The help of --seconds and its error message spell them out as
// 0,05 and 60, so a change here must be made there too.
constexpr double kSecondesMin = 0.05;
constexpr double kSecondesMax = 60.0;

// The rows asked for: each form, each method with each mode, forms outermost.
struct TPlan {
  // Addresses, not copies: the forms pointed to must outlive the plan.
  std::vector<const TFormeNoyau*> Formes;
  std::vector<int> Methodes;
  std::vector<bool> Modes;
  double Secondes = 1.0;
};

// The aligned table: one header, then one line per row as it is measured.
const QStringList kEntetes = {"Forme",
                              "Méthode",
                              "Mode sécurisé",
                              "Chiffrement Mo/s",
                              "Déchiffrement Mo/s",
                              "Aller-retour Mo/s",
                              "Octets chiffrés/octet"};

// The columns of the narrow table: all but the cipher bytes per plain byte.
const std::vector<int> kColonnesReduites = {0, 1, 2, 3, 4, 5};

// Each column as wide as its header, the form's as its longest name too; the
// form to the left, every other cell to the right. complet: every column.
QString LigneTableau(const QStringList& cellules, bool complet) {
  // The widths come from the headers and form names alone, never from the measured values, because
  // a line is written before the later rows are known. Sizes of the QString headers count é as one
  // character, so Méthode takes 7 columns. A form name longer than the 5 characters of Forme
  // widens the first column.
  std::vector<int> largeurs;
  for (const QString& entete : kEntetes) largeurs.push_back(static_cast<int>(entete.size()));
  for (const TFormeNoyau& f : FormesNoyau()) {
    largeurs[0] = std::max(largeurs[0], static_cast<int>(std::char_traits<char>::length(f.Nom)));
  }
  return LigneAligneeColonnes(cellules, largeurs, 1,
                              complet ? std::vector<int>{} : kColonnesReduites);
}

// The cells must keep the order of kEntetes, since LigneTableau matches them to widths and columns
// by index. All seven are given even for the narrow table, where column 6 is left out by
// kColonnesReduites.
QString LigneMesure(const TMesureVitesse& m, bool complet) {
  return LigneTableau({QString::fromUtf8(m.Forme->Nom), NomMethode(m.Demande.Methode),
                       m.Demande.ModeSecurise ? QStringLiteral("oui") : QStringLiteral("non"),
                       Decimal(m.ChiffrementMoS(), 1), Decimal(m.DechiffrementMoS(), 1),
                       Decimal(m.AllerRetourMoS(), 1), Decimal(m.OctetsChiffresParOctet(), 3)},
                      complet);
}

// Unlike the table, the object holds unrounded rates and has the same keys whatever the table
// width asked for. Scripts read these keys and the help of --json lists them, so the two must
// change together.
QJsonObject ObjetMesure(const TMesureVitesse& m) {
  return {
      {"form", QString::fromUtf8(m.Forme->Nom)},
      {"method", CleMethode(m.Demande.Methode)},
      {"secure", m.Demande.ModeSecurise},
      {"encode_mb_s", m.ChiffrementMoS()},
      {"decode_mb_s", m.DechiffrementMoS()},
      {"round_trip_mb_s", m.AllerRetourMoS()},
      {"cipher_bytes_per_byte", m.OctetsChiffresParOctet()},
      {"plain_bytes", static_cast<qint64>(m.OctetsClairs)},
  };
}

// Seconds as a plain decimal (a point or a comma, any number of decimals),
// within the limits.
std::optional<double> Secondes(const QString& texte) {
  static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,6}([.,][0-9]+)?$"));
  if (!decimal.match(texte).hasMatch()) return std::nullopt;
  const double valeur = QString(texte).replace(',', '.').toDouble();
  if (valeur < kSecondesMin || valeur > kSecondesMax) return std::nullopt;
  return valeur;
}

// The forms of --form: one by name, each one this processor runs, or, when
// the option is not given (valeur empty), the form in use. An error message
// when the name is unknown or the form cannot run here.
std::optional<QString> LireFormes(const std::optional<QString>& valeur,
                                  std::vector<const TFormeNoyau*>& formes) {
  // The returned optional carries the error, so an empty result means success and formes is
  // filled.
  if (!valeur) {
    formes = {&FormeNoyauEnUsage()};
  } else if (*valeur == QLatin1String("each")) {
    // Forms are appended here, whereas the other branches replace the list, so formes must come in
    // empty. Those that this processor cannot run are skipped without an error; asking for one of
    // them by name is refused below.
    for (const TFormeNoyau& f : FormesNoyau()) {
      if (f.Disponible()) formes.push_back(&f);
    }
  } else if (const TFormeNoyau* f = FormeNoyauNommee(valeur->toStdString()); f == nullptr) {
    // Both texts go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a typed name containing %2 would have that part replaced by the list of forms.
    return QStringLiteral("valeur incorrecte pour --form : « %1 » (%2 ou each)")
        .arg(*valeur, QString::fromUtf8(NomsFormesNoyau(false)));
  } else {
    try {
      ChoisirFormeNoyau(*f);  // refused here when the processor cannot run it
    } catch (const Exception& e) {
      return QString::fromUtf8(e.what());
    }
    formes = {f};
  }
  return std::nullopt;
}

// The measures: one row per form, method and mode, forms outermost.
class TSpeed final : public TEtapesCommande {
 public:
  TSpeed() : TEtapesCommande(kCommande) {}

  std::optional<int> Analyser(const QStringList& arguments) override {
    analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
    analyseur.addOptions({communes.Aide, secondes, methode, forme, securise, nonSecurise, lesDeux,
                          json, large, communes.Graine, silence});
    // Qualified because this member hides the free function of the same name. The parse must come
    // before any isSet or value below.
    if (const auto fin =
            rzq::cli::Analyser(analyseur, communes, arguments, kCommande, "rzq speed [options]")) {
      return *fin;
    }
    if (const auto erreur = RefuserArguments(analyseur, kCommande)) return *erreur;
    // Each option set counts for 1, so any two of them, such as --secure with --both, give 2 and
    // are refused.
    if (int(analyseur.isSet(securise)) + int(analyseur.isSet(nonSecurise)) +
            int(analyseur.isSet(lesDeux)) >
        1) {
      return Usage(kCommande, QStringLiteral("--secure, --no-secure et --both s'excluent"));
    }
    if (const auto erreur = LirePlan()) return *erreur;
    // Seeds only after the plan is accepted and before any measure, so that the draws of the run
    // follow from the seed.
    if (const auto erreur = AppliquerGraine(analyseur, communes, kCommande)) return *erreur;
    // Needs the plan filled by LirePlan. By default there is 1 form, 6 methods (1 to 5, then the
    // five at random) and 2 modes, hence 12 rows.
    nbLignes = static_cast<int>(plan.Formes.size() * plan.Methodes.size() * plan.Modes.size());
    return std::nullopt;
  }

  TLigne Ligne() override {
    return {analyseur.isSet(silence),
            [this](const TProgression& p) {
              // After the last row the counter stands one past the end, 13 for 12 rows, and the
              // minimum keeps the text at 12. The function captures this object, which must
              // therefore outlive the progress line.
              return TexteAvancementLignes(p, "mesure", std::min(ligneEnCours.load(), nbLignes),
                                           nbLignes);
            }};
  }

  void Preparer(TCommandeLongue& longue) override {
    // An estimate in units of work, in proportion to the encryption time asked for: 1 second gives
    // 2000000 per row, so 24000000 for 12 rows, and 0.05 second gives 100000. Mesurer uses the
    // same figure to restate what is left.
    travailParLigne = static_cast<std::uint64_t>(2e6 * plan.Secondes);
    longue.Progression().Commencer(travailParLigne * static_cast<std::uint64_t>(nbLignes));
  }

  int Executer(TCommandeLongue& longue) override {
    const bool complet = analyseur.isSet(large);
    // Filled only with --json, so its presence also selects the output format for each row below.
    std::optional<TTableauJson> tableauJson;
    if (analyseur.isSet(json)) {
      tableauJson.emplace(longue.Sortie());
    } else {
      EcrireTexte(longue.Sortie(), LigneTableau(kEntetes, complet));
    }
    // A failed round trip is remembered but does not stop the loop: its row is still written, the
    // following ones are still measured, and the status is 1 at the end.
    bool toutRevenu = true;
    // The mode varies fastest, so by default the two rows of a method, without and then with
    // secure mode, follow each other and are easy to compare.
    for (const TFormeNoyau* f : plan.Formes) {
      for (const int m : plan.Methodes) {
        for (const bool securiseLigne : plan.Modes) {
          const TMesureVitesse mesure = Mesurer(longue, *f, m, securiseLigne);
          toutRevenu &= mesure.RetourIdentique;
          if (tableauJson) {
            tableauJson->Ajouter(ObjetMesure(mesure));
          } else {
            EcrireTexte(longue.Sortie(), LigneMesure(mesure, complet));
          }
        }
      }
    }
    // Only once the last row is added, as this ends the array begun before the loop.
    if (tableauJson) tableauJson->Fermer();
    return toutRevenu ? 0 : 1;
  }

 private:
  // --seconds, --method, --form and the mode into the plan; 2 after
  // reporting a bad value.
  std::optional<int> LirePlan() {
    // When --seconds is absent, value gives the declared default, 1, which goes through the same
    // check.
    const auto duree = Secondes(analyseur.value(secondes));
    if (!duree) {
      return Usage(kCommande,
                   QStringLiteral("valeur incorrecte pour --seconds : « %1 » (de 0,05 à 60)")
                       .arg(analyseur.value(secondes)));
    }
    plan.Secondes = *duree;
    if (const auto erreur = LireMethodes(analyseur, methode, kCommande, plan.Methodes)) {
      return *erreur;
    }
    // --form has no declared default, so isSet is what tells an absent option, which means the
    // form in use, from an empty name typed by the user, which is looked up like any other name.
    const auto formeDemandee =
        analyseur.isSet(forme) ? std::optional(analyseur.value(forme)) : std::nullopt;
    if (const auto erreur = LireFormes(formeDemandee, plan.Formes)) {
      return Usage(kCommande, *erreur);
    }
    if (analyseur.isSet(securise)) {
      plan.Modes = {true};
    } else if (analyseur.isSet(nonSecurise)) {
      plan.Modes = {false};
    } else {
      // --both has no branch of its own: it asks for what happens by default, and is otherwise
      // looked at only by the exclusion check.
      plan.Modes = {false, true};
    }
    return std::nullopt;
  }

  // One row measured; a round trip that did not give the bytes back is
  // told on standard error.
  TMesureVitesse Mesurer(TCommandeLongue& longue, const TFormeNoyau& f, int m, bool securiseLigne) {
    const TMesureVitesse mesure = MesurerVitesse(
        {m, securiseLigne, plan.Secondes, kOctetsParTour, &f}, &longue.Progression());
    // fetch_add returns the number of the row just measured, before the increment: with 12 rows,
    // the first leaves 12 - 1 = 11 and the last leaves 0.
    const int restantes = nbLignes - ligneEnCours.fetch_add(1);
    // A row may have counted more or less work than estimated. Restating the remainder as whole
    // rows keeps these gaps from adding up over the run.
    longue.Progression().DefinirReste(travailParLigne * static_cast<std::uint64_t>(restantes));
    if (!mesure.RetourIdentique) {
      // Goes through the command's own error stream, since the progress line may be on the screen
      // and a direct write to standard error would be mixed with it.
      EcrireErreur(longue.Erreurs(),
                   QStringLiteral("rzq speed : forme %1, méthode %2, mode sécurisé %3 : "
                                  "l'aller-retour n'a pas redonné les octets chiffrés (%4)\n")
                       .arg(QString::fromUtf8(f.Nom), CleMethode(m), securiseLigne ? "oui" : "non",
                            QString::fromStdString(mesure.Echec)));
    }
    return mesure;
  }

  QCommandLineParser analyseur;
  const TOptionsCommunes communes{"les grilles et les octets clairs de chaque mesure"};
  const QCommandLineOption secondes{
      "seconds",
      "Durée de chiffrement de chaque mesure en secondes de processeur, de 0,05 à 60 (1 par "
      "défaut ; décimales acceptées, avec un point ou une virgule).",
      "S", "1"};
  const QCommandLineOption methode{
      "method",
      "Méthodes mesurées : each (1 à 5 seules, puis les cinq tirées au hasard pour chaque "
      "octet ; par défaut), all (les cinq au hasard seulement) ou 1 à 5 (cette méthode seule).",
      "all|1..5|each", "each"};
  const QCommandLineOption forme{
      "form",
      QStringLiteral("Forme du noyau de flux : %1 (selon le processeur) ou each (chaque "
                     "forme que ce processeur exécute) ; par défaut, celle en usage.")
          .arg(QString::fromUtf8(NomsFormesNoyau(false))),
      "forme|each"};
  const QCommandLineOption securise{"secure", "Mode sécurisé seulement."};
  const QCommandLineOption nonSecurise{"no-secure", "Sans le mode sécurisé seulement."};
  const QCommandLineOption lesDeux{"both", "Sans puis avec le mode sécurisé (par défaut)."};
  const QCommandLineOption json{
      "json",
      "Écrit un tableau JSON d'objets aux clés form, method, secure, encode_mb_s, decode_mb_s, "
      "round_trip_mb_s, cipher_bytes_per_byte et plain_bytes au lieu du tableau aligné."};
  const QCommandLineOption silence = TCommandeLongue::OptionSilence();
  const QCommandLineOption large = OptionTableauComplet();

  TPlan plan;
  int nbLignes = 0;
  // The number of the row being measured, from 1. Atomic because Mesurer advances it on the
  // command's thread while the progress text may read it from the drawing thread.
  std::atomic<int> ligneEnCours{1};
  std::uint64_t travailParLigne = 0;
};

}  // namespace

int Speed(const QStringList& arguments) {
  // Made anew for each call: the plan, the row counter and the parser are members and start from
  // their initial state.
  TSpeed commande;
  return LancerCommandeLongue(commande, arguments);
}

}  // namespace rzq::cli
