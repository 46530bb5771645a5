// What the measuring commands (`rzq speed`, `rzq stats`, `rzq flux`) share to
// print: the methods asked for, the names of a method and of an input,
// decimals in French, the aligned table's lines, the text written at once, the
// JSON array written row by row, and the progress line over rows.
#pragma once

#include <QCommandLineOption>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "RZQFluxEntree.h"
#include "RZQProgression.h"

namespace rzq::cli {

// --method each|all|1..5: the methods of the rows in order, 0 standing for all
// five at random ("each": 1 to 5, then all five); nothing for another text.
std::optional<std::vector<int>> MethodesDemandees(const QString& choix);

// A method's key in JSON ("all", "1".."5") and its name in a table ("toutes").
QString CleMethode(int methode);
QString NomMethode(int methode);

// An input's key, as --input takes it and JSON gives it: a, aleatoire,
// croissante (fichier for a file, which --file names instead).
QString CleEntree(stats::TEntree entree);
// The input that --input names: a key above, aléatoire, or the English names
// random and rising that the JSON of earlier versions gave; nothing otherwise.
std::optional<stats::TEntree> EntreeNommee(const QString& nom);

// A decimal with a comma, as French readers write it.
QString Decimal(double valeur, int decimales);

// Writes the text in UTF-8 to standard output (flux: stdout or the stream
// that stands for it) and flushes it. Raises ESortieImpossible with the
// system's reason when that fails, so that the command stops at once.
void EcrireTexte(std::FILE* flux, const QString& texte);

// Writes a message in UTF-8 to standard error (flux: stderr or the stream that
// stands for it) and flushes it; a failure there has nowhere to be told.
void EcrireErreur(std::FILE* flux, const QString& texte);

// A JSON array written to standard output one object at a time, so that a
// failed write stops the command at its first row rather than after the whole
// run. Once Fermer has run, the bytes are those of QJsonDocument::toJson for
// the whole array; a run stopped before leaves the array open. Raises as
// EcrireTexte does.
class TTableauJson {
 public:
  explicit TTableauJson(std::FILE* flux);  // writes the opening bracket
  void Ajouter(const QJsonObject& objet);
  void Fermer();

 private:
  std::FILE* Flux;
  bool Vide = true;
};

// One line of an aligned table: each cell padded to its column's width, the
// first aGauche columns to the left, the others to the right, two spaces apart.
QString LigneAlignee(const QStringList& cellules, const std::vector<int>& largeurs, int aGauche);

// The aligned tables fit kColonnesTerminal columns unless --wide asks for all
// their columns; --json always gives everything.
inline constexpr int kColonnesTerminal = 100;
QCommandLineOption OptionTableauComplet();

// LigneAlignee over the columns of index gardees only (all when empty).
QString LigneAligneeColonnes(const QStringList& cellules, const std::vector<int>& largeurs,
                             int aGauche, const std::vector<int>& gardees);

// « <mot> 3/12 - 42 % - reste 9 s »: the row under way, the share done and the
// time left at the pace so far; milieu, when given, goes before the time left
// (« - 1,50 clés/s »).
std::string TexteAvancementLignes(const TProgression& p, const char* mot, std::uint64_t ligne,
                                  std::uint64_t lignes, const std::string& milieu = {});

}  // namespace rzq::cli
