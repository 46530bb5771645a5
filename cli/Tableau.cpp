/*
 * Turns option words into method and input codes and back into the keys and names shown, and
 * formats results as aligned text lines or as a JSON array written piece by piece. Both forms of
 * output go out through EcrireTexte as UTF-8, while error text takes a separate path that flushes
 * at once. The array opens on construction, grows with each Ajouter and is valid JSON only after
 * Fermer.
 */
#include "Tableau.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "Mesures.h"
#include "Options.h"
#include "SortieLignes.h"

namespace rzq::cli {

// The order of the list is the order in which the stats command measures its rows, so "each" puts
// 0, the five at random, last. Other words and numbers outside 1 to 5 give nullopt, left to the
// caller to report.
std::optional<std::vector<int>> MethodesDemandees(const QString& choix) {
  if (choix == "each") return std::vector<int>{1, 2, 3, 4, 5, 0};
  if (choix == "all") return std::vector<int>{0};
  if (const auto m = Entier(choix, 1, 5)) return std::vector<int>{static_cast<int>(*m)};
  return std::nullopt;
}

QString CleMethode(int methode) {
  return methode == 0 ? QStringLiteral("all") : QString::number(methode);
}

QString NomMethode(int methode) {
  return methode == 0 ? QStringLiteral("toutes") : QString::number(methode);
}

QString CleEntree(stats::TEntree entree) {
  switch (entree) {
    case stats::TEntree::A:
      return QStringLiteral("a");
    case stats::TEntree::Aleatoire:
      return QStringLiteral("aleatoire");
    case stats::TEntree::Croissante:
      return QStringLiteral("croissante");
    case stats::TEntree::Fichier:
      return QStringLiteral("fichier");
  }
  return {};
}

// The file input is left out on purpose of the accepted names: "fichier" gives nullopt.
std::optional<stats::TEntree> EntreeNommee(const QString& nom) {
  for (const auto e : {stats::TEntree::A, stats::TEntree::Aleatoire, stats::TEntree::Croissante}) {
    if (nom == CleEntree(e)) return e;
  }
  if (nom == QStringLiteral("aléatoire") || nom == QLatin1String("random")) {
    return stats::TEntree::Aleatoire;
  }
  if (nom == QLatin1String("rising")) return stats::TEntree::Croissante;
  return std::nullopt;
}

QString Decimal(double valeur, int decimales) {
  return QString::number(valeur, 'f', decimales).replace('.', ',');
}

void EcrireTexte(std::FILE* flux, const QString& texte) {
  const QByteArray octets = texte.toUtf8();
  TSortieLignes(flux).Ecrire({octets.constData(), static_cast<std::size_t>(octets.size())});
}

void EcrireErreur(std::FILE* flux, const QString& texte) {
  const QByteArray octets = texte.toUtf8();
  std::fwrite(octets.constData(), 1, static_cast<std::size_t>(octets.size()), flux);
  std::fflush(flux);
}

TTableauJson::TTableauJson(std::FILE* flux) : Flux(flux) {
  EcrireTexte(Flux, QStringLiteral("[\n"));
}

void TTableauJson::Ajouter(const QJsonObject& objet) {
  // The object as the toolkit indents it within an array: "[\n" before it,
  // "\n]\n" after it.
  const QByteArray seul = QJsonDocument(QJsonArray{objet}).toJson();
  // Cuts 2 bytes in front and 3 behind: {"a":1} comes out as 31 bytes, of which 26 are kept.
  const QByteArray element = seul.mid(2, seul.size() - 5);
  // The comma goes before an element, not after it, so the array can be closed after any row
  // without a trailing comma.
  EcrireTexte(Flux, (Vide ? QString() : QStringLiteral(",\n")) + QString::fromUtf8(element));
  Vide = false;
}

// Call it once, last: each call writes a bracket.
void TTableauJson::Fermer() {
  EcrireTexte(Flux, Vide ? QStringLiteral("]\n") : QStringLiteral("\n]\n"));
}

// Needs a width for each cell, otherwise at() throws. A cell longer than its width is not cut and
// pushes the rest of the line to the right.
QString LigneAlignee(const QStringList& cellules, const std::vector<int>& largeurs, int aGauche) {
  QStringList alignees;
  for (qsizetype i = 0; i < cellules.size(); ++i) {
    const int largeur = largeurs.at(static_cast<std::size_t>(i));
    alignees << (i < aGauche ? cellules.at(i).leftJustified(largeur)
                             : cellules.at(i).rightJustified(largeur));
  }
  return alignees.join(QStringLiteral("  ")) + '\n';
}

QCommandLineOption OptionTableauComplet() {
  return QCommandLineOption(
      "wide", QStringLiteral("Écrit toutes les colonnes du tableau aligné (plus de %1 colonnes de "
                             "large ; sans cette option, le tableau tient en %1).")
                  .arg(kColonnesTerminal));
}

QString LigneAligneeColonnes(const QStringList& cellules, const std::vector<int>& largeurs,
                             int aGauche, const std::vector<int>& gardees) {
  if (gardees.empty()) return LigneAlignee(cellules, largeurs, aGauche);
  QStringList choisies;
  std::vector<int> leursLargeurs;
  int choisiesAGauche = 0;
  for (const int i : gardees) {
    choisies << cellules.at(i);
    leursLargeurs.push_back(largeurs.at(static_cast<std::size_t>(i)));
    // aGauche counts columns of the full row, so it is recounted among those kept: with aGauche 2,
    // keeping 1 and 8 leaves one left-aligned column.
    if (i < aGauche) ++choisiesAGauche;
  }
  return LigneAlignee(choisies, leursLargeurs, choisiesAGauche);
}

std::string TexteAvancementLignes(const TProgression& p, const char* mot, std::uint64_t ligne,
                                  std::uint64_t lignes, const std::string& milieu) {
  // Read once so that the percentage and the time left rest on the same progress.
  const double part = p.Part();
  return std::string(mot) + " " + std::to_string(ligne) + "/" + std::to_string(lignes) + " - " +
         FormaterPourcentage(part) + milieu + FormaterReste(part, p.Secondes());
}

}  // namespace rzq::cli
