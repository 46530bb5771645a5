// What `rzq evaluate` writes of its counts: the partial counts of a slice
// (JSON, read back by --merge), the figures of the run (JSON document or
// aligned table) and the avalanche picture. Every figure is computed from the
// integer counts alone, so that a merge of slices writes the very bytes of
// the whole run.
#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include "RZQEvaluation.h"

class QPainter;

namespace rzq::cli {

// A slice's counts, and back: raises Exception (French) on a document that is
// not one, with plan filled from it.
QJsonObject DocumentPartiel(const stats::TPlanEvaluation& plan,
                            const stats::TComptesEvaluation& comptes);
stats::TComptesEvaluation LirePartiel(const QJsonObject& document, stats::TPlanEvaluation& plan);

// The run's figures, as the JSON document of --json.
QJsonObject DocumentEvaluation(const stats::TPlanEvaluation& plan,
                               const stats::TComptesEvaluation& comptes);
// The same as the aligned table with its summary; complet: --wide.
QString TableauEvaluation(const stats::TPlanEvaluation& plan,
                          const stats::TComptesEvaluation& comptes, bool complet);
// Rows of the cipher (not of the ChaCha20 control) outside their bounds or
// failing uniformity (--strict fails on any).
int LignesMarquees(const stats::TComptesEvaluation& comptes);

// The avalanche picture: for each kind, the mean fraction of differing cipher
// bits against the distance, one curve per method with its spread across keys.
QSize TailleImageAvalanche();
void DessinerAvalanche(QPainter& peintre, const stats::TPlanEvaluation& plan,
                       const stats::TComptesEvaluation& comptes);

}  // namespace rzq::cli
