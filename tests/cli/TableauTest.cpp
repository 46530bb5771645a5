// The JSON array that speed and stats write row by row: once closed, the same
// bytes as the toolkit's document of the whole array; a standard output that
// cannot take it stops at the opening bracket.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "FluxTemporaire.h"
#include "SortieLignes.h"
#include "Tableau.h"

namespace rzq::cli {
namespace {

TEST(TableauJson, ClosedArrayHasTheDocumentsBytes) {
  const QJsonObject objets[] = {
      {{"method", "all"}, {"secure", true}, {"p", 0.25}, {"vide", QJsonValue()}},
      {{"blocks", QJsonObject{{"2", 3}, {"4", 5}}}, {"input", "a"}},
      {{"x", QJsonArray{1, 2}}},
  };
  for (int n = 0; n <= 3; ++n) {
    SCOPED_TRACE(n);
    test::TFluxTemporaire flux;
    QJsonArray tout;
    TTableauJson tableau(flux.Flux);
    for (int i = 0; i < n; ++i) {
      tableau.Ajouter(objets[i]);
      tout.append(objets[i]);
    }
    tableau.Fermer();
    EXPECT_EQ(flux.Lire(), QJsonDocument(tout).toJson().toStdString());
  }
}

TEST(TableauJson, FullOutputRaisesAtTheOpeningBracket) {
  std::FILE* plein = std::fopen("/dev/full", "w");
  ASSERT_NE(plein, nullptr);
  EXPECT_THROW(TTableauJson{plein}, ESortieImpossible);
  std::fclose(plein);
}

}  // namespace
}  // namespace rzq::cli
