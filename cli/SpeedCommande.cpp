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

constexpr double kSecondesMin = 0.05;
constexpr double kSecondesMax = 60.0;

// The rows asked for: each form, each method with each mode, forms outermost.
struct TPlan {
  std::vector<const TFormeFlux*> Formes;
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
  std::vector<int> largeurs;
  for (const QString& entete : kEntetes) largeurs.push_back(static_cast<int>(entete.size()));
  for (const TFormeFlux& f : FormesFlux()) {
    largeurs[0] = std::max(largeurs[0], static_cast<int>(std::char_traits<char>::length(f.Nom)));
  }
  return LigneAligneeColonnes(cellules, largeurs, 1,
                              complet ? std::vector<int>{} : kColonnesReduites);
}

QString LigneMesure(const TMesureVitesse& m, bool complet) {
  return LigneTableau({QString::fromUtf8(m.Forme->Nom), NomMethode(m.Demande.Methode),
                       m.Demande.ModeSecurise ? QStringLiteral("oui") : QStringLiteral("non"),
                       Decimal(m.ChiffrementMoS(), 1), Decimal(m.DechiffrementMoS(), 1),
                       Decimal(m.AllerRetourMoS(), 1), Decimal(m.OctetsChiffresParOctet(), 3)},
                      complet);
}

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
                                  std::vector<const TFormeFlux*>& formes) {
  if (!valeur) {
    formes = {&FormeFluxEnUsage()};
  } else if (*valeur == QLatin1String("each")) {
    for (const TFormeFlux& f : FormesFlux()) {
      if (f.Disponible()) formes.push_back(&f);
    }
  } else if (const TFormeFlux* f = FormeFluxNommee(valeur->toStdString()); f == nullptr) {
    QStringList noms;
    for (const TFormeFlux& g : FormesFlux()) noms << QString::fromUtf8(g.Nom);
    return QStringLiteral("valeur incorrecte pour --form : « %1 » (%2 ou each)")
        .arg(*valeur, noms.join(", "));
  } else {
    try {
      ChoisirFormeFlux(*f);  // refused here when the processor cannot run it
    } catch (const Exception& e) {
      return QString::fromUtf8(e.what());
    }
    formes = {f};
  }
  return std::nullopt;
}

}  // namespace

int Speed(const QStringList& arguments) {
  QCommandLineParser analyseur;
  analyseur.setApplicationDescription(QString::fromUtf8(kDescription));
  const TOptionsCommunes communes("les grilles et les octets clairs de chaque mesure");
  const QCommandLineOption secondes(
      "seconds",
      "Durée de chiffrement de chaque mesure en secondes de processeur, de 0,05 à 60 (1 par "
      "défaut ; décimales acceptées, avec un point ou une virgule).",
      "S", "1");
  const QCommandLineOption methode(
      "method",
      "Méthodes mesurées : each (1 à 5 seules, puis les cinq tirées au hasard pour chaque "
      "octet ; par défaut), all (les cinq au hasard seulement) ou 1 à 5 (cette méthode seule).",
      "all|1..5|each", "each");
  QStringList nomsFormes;
  for (const TFormeFlux& f : FormesFlux()) nomsFormes << QString::fromUtf8(f.Nom);
  const QCommandLineOption forme(
      "form",
      QStringLiteral("Forme du noyau de flux : %1 (selon le processeur) ou each (chaque "
                     "forme que ce processeur exécute) ; par défaut, celle en usage.")
          .arg(nomsFormes.join(", ")),
      "forme|each");
  const QCommandLineOption securise("secure", "Mode sécurisé seulement.");
  const QCommandLineOption nonSecurise("no-secure", "Sans le mode sécurisé seulement.");
  const QCommandLineOption lesDeux("both", "Sans puis avec le mode sécurisé (par défaut).");
  const QCommandLineOption json(
      "json",
      "Écrit un tableau JSON d'objets aux clés form, method, secure, encode_mb_s, decode_mb_s, "
      "round_trip_mb_s, cipher_bytes_per_byte et plain_bytes au lieu du tableau aligné.");
  const QCommandLineOption silence = TCommandeLongue::OptionSilence();
  const QCommandLineOption large = OptionTableauComplet();
  analyseur.addOptions({communes.Aide, secondes, methode, forme, securise, nonSecurise, lesDeux,
                        json, large, communes.Graine, silence});
  if (const auto fin = Analyser(analyseur, communes, arguments, kCommande, "rzq speed [options]")) {
    return *fin;
  }
  if (const auto erreur = RefuserArguments(analyseur, kCommande)) return *erreur;
  if (int(analyseur.isSet(securise)) + int(analyseur.isSet(nonSecurise)) +
          int(analyseur.isSet(lesDeux)) >
      1) {
    return Usage(kCommande, QStringLiteral("--secure, --no-secure et --both s'excluent"));
  }

  TPlan plan;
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
    plan.Modes = {false, true};
  }
  if (const auto erreur = AppliquerGraine(analyseur, communes, kCommande)) return *erreur;

  const bool enJson = analyseur.isSet(json);
  const bool complet = analyseur.isSet(large);
  const int nbLignes =
      static_cast<int>(plan.Formes.size() * plan.Methodes.size() * plan.Modes.size());
  std::atomic<int> ligneEnCours{1};
  TCommandeLongue longue(analyseur.isSet(silence), [&](const TProgression& p) {
    return TexteAvancementLignes(p, "mesure", std::min(ligneEnCours.load(), nbLignes), nbLignes);
  });
  const auto travailParLigne = static_cast<std::uint64_t>(2e6 * plan.Secondes);
  longue.Progression().Commencer(travailParLigne * static_cast<std::uint64_t>(nbLignes));

  bool toutRevenu = true;
  std::optional<TTableauJson> tableauJson;
  try {
    if (enJson) {
      tableauJson.emplace(longue.Sortie());
    } else {
      EcrireTexte(longue.Sortie(), LigneTableau(kEntetes, complet));
    }
    for (const TFormeFlux* f : plan.Formes) {
      for (const int m : plan.Methodes) {
        for (const bool securiseLigne : plan.Modes) {
          const TMesureVitesse mesure = MesurerVitesse(
              {m, securiseLigne, plan.Secondes, kOctetsParTour, f}, &longue.Progression());
          const int restantes = nbLignes - ligneEnCours.fetch_add(1);
          longue.Progression().DefinirReste(travailParLigne *
                                            static_cast<std::uint64_t>(restantes));
          if (!mesure.RetourIdentique) {
            toutRevenu = false;
            EcrireErreur(
                longue.Erreurs(),
                QStringLiteral("rzq speed : forme %1, méthode %2, mode sécurisé %3 : "
                               "l'aller-retour n'a pas redonné les octets chiffrés (%4)\n")
                    .arg(QString::fromUtf8(f->Nom), CleMethode(m), securiseLigne ? "oui" : "non",
                         QString::fromStdString(mesure.Echec)));
          }
          if (tableauJson) {
            tableauJson->Ajouter(ObjetMesure(mesure));
          } else {
            EcrireTexte(longue.Sortie(), LigneMesure(mesure, complet));
          }
        }
      }
    }
  } catch (const EInterruption& e) {
    // No log to hold the stop line: it goes to standard error.
    EcrireErreur(longue.Erreurs(), QStringLiteral("rzq speed : %1\n").arg(e.what()));
    throw;
  }
  if (tableauJson) tableauJson->Fermer();
  return toutRevenu ? 0 : 1;
}

}  // namespace rzq::cli
