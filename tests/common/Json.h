// The JSON a command writes, read back for its tests.
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

namespace rzq::test {

// Sets tableau to the JSON array that texte holds; a failure names the parse
// error, or says that the document is not an array.
inline ::testing::AssertionResult TableauJson(const QString& texte, QJsonArray& tableau) {
  QJsonParseError erreur;
  const QJsonDocument document = QJsonDocument::fromJson(texte.toUtf8(), &erreur);
  if (erreur.error != QJsonParseError::NoError) {
    return ::testing::AssertionFailure() << erreur.errorString().toStdString() << "\n"
                                         << texte.toStdString();
  }
  if (!document.isArray()) return ::testing::AssertionFailure() << "not an array";
  tableau = document.array();
  return ::testing::AssertionSuccess();
}

}  // namespace rzq::test
