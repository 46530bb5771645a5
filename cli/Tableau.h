// What the measuring commands (`rzq speed`, `rzq stats`) share to print: the
// methods asked for, the names of a method, decimals in French, the aligned
// table's lines, the text written at once, and the progress line over rows.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "RZQProgression.h"

namespace rzq::cli {

// --method each|all|1..5: the methods of the rows in order, 0 standing for all
// five at random ("each": 1 to 5, then all five); nothing for another text.
std::optional<std::vector<int>> MethodesDemandees(const QString& choix);

// A method's key in JSON ("all", "1".."5") and its name in a table ("toutes").
QString CleMethode(int methode);
QString NomMethode(int methode);

// A decimal with a comma, as French readers write it.
QString Decimal(double valeur, int decimales);

// Writes the text in UTF-8 and flushes it.
void EcrireTexte(std::FILE* flux, const QString& texte);

// One line of an aligned table: each cell padded to its column's width, the
// first aGauche columns to the left, the others to the right, two spaces apart.
QString LigneAlignee(const QStringList& cellules, const std::vector<int>& largeurs, int aGauche);

// « <mot> 3/12 - 42 % - reste 9 s »: the row under way, the share done and the
// time left at the pace so far.
std::string TexteAvancementLignes(const TProgression& p, const char* mot, int ligne, int lignes);

}  // namespace rzq::cli
