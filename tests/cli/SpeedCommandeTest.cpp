// `rzq speed` and `rzq version` as a user runs them: output, exit statuses,
// usage errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <string>

#include "Json.h"
#include "Processus.h"
#include "RZQVersion.h"

namespace {

using TResultat = rzq::test::TResultatRzqTexte;

TResultat Rzq(const QStringList& arguments) {
  return rzq::test::LancerRzqTexte(arguments);
}

// The rows of the default run, in order: methods 1 to 5 then all five, each
// without then with secure mode; and the cipher bytes per plain byte of each.
struct TLigneAttendue {
  const char* Methode;
  bool Securise;
  double OctetsParOctet;
};
const TLigneAttendue kLignes[] = {
    {"1", false, 2}, {"1", true, 2}, {"2", false, 4},   {"2", true, 4},
    {"3", false, 2}, {"3", true, 2}, {"4", false, 4},   {"4", true, 4},
    {"5", false, 3}, {"5", true, 3}, {"all", false, 3}, {"all", true, 3},
};

TEST(SpeedCommandeTest, TableHasEveryRowInOrderWithExactBlockLengths) {
  const TResultat r = Rzq({"speed", "--seconds", "0.05", "--seed", "5"});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
  EXPECT_EQ(r.Erreurs, "");
  const QStringList lignes = r.Sortie.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lignes.size(), 13) << r.Sortie.toStdString();
  EXPECT_EQ(lignes.at(0).simplified(),
            "Méthode Mode sécurisé Chiffrement Mo/s Déchiffrement Mo/s Aller-retour Mo/s "
            "Octets chiffrés/octet");
  static const QRegularExpression nombre("^[0-9]+,[0-9]$");
  for (int i = 0; i < 12; ++i) {
    const TLigneAttendue& a = kLignes[i];
    SCOPED_TRACE(lignes.at(i + 1).toStdString());
    EXPECT_EQ(lignes.at(i + 1).size(), lignes.at(0).size());  // aligned under the header
    const QStringList cellules = lignes.at(i + 1).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(cellules.size(), 6);
    EXPECT_EQ(cellules.at(0), QString(a.Methode) == "all" ? "toutes" : a.Methode);
    EXPECT_EQ(cellules.at(1), a.Securise ? "oui" : "non");
    for (int c = 2; c < 5; ++c) EXPECT_TRUE(nombre.match(cellules.at(c)).hasMatch());
    if (QString(a.Methode) != "all") {
      EXPECT_EQ(cellules.at(5), QString::number(a.OctetsParOctet) + ",000");
    } else {
      EXPECT_TRUE(cellules.at(5).startsWith("2,9") || cellules.at(5).startsWith("3,0"));
    }
  }
}

TEST(SpeedCommandeTest, JsonHasExactlyTheKeysAndNumbers) {
  const TResultat r = Rzq({"speed", "--seconds=0,05", "--json"});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
  QJsonArray lignes;
  ASSERT_TRUE(rzq::test::TableauJson(r.Sortie, lignes));
  ASSERT_EQ(lignes.size(), 12);
  const QStringList cles = {"cipher_bytes_per_byte", "decode_mb_s",     "encode_mb_s", "method",
                            "plain_bytes",           "round_trip_mb_s", "secure"};
  for (int i = 0; i < 12; ++i) {
    const QJsonObject o = lignes.at(i).toObject();
    const TLigneAttendue& a = kLignes[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(o.keys(), cles);
    EXPECT_EQ(o["method"].toString(), a.Methode);
    EXPECT_EQ(o["secure"], QJsonValue(a.Securise));
    for (const char* debit : {"encode_mb_s", "decode_mb_s", "round_trip_mb_s"}) {
      EXPECT_TRUE(o[debit].isDouble());
      EXPECT_GT(o[debit].toDouble(), 0.0);
    }
    EXPECT_LT(o["round_trip_mb_s"].toDouble(), o["encode_mb_s"].toDouble());
    EXPECT_LT(o["round_trip_mb_s"].toDouble(), o["decode_mb_s"].toDouble());
    const double octets = o["plain_bytes"].toDouble();
    EXPECT_GE(octets, 65536.0);
    EXPECT_EQ(std::fmod(octets, 65536.0), 0.0);
    if (QString(a.Methode) == "all") {
      EXPECT_NEAR(o["cipher_bytes_per_byte"].toDouble(), 3.0, 0.05);
    } else {
      EXPECT_EQ(o["cipher_bytes_per_byte"].toDouble(), a.OctetsParOctet);
    }
  }
}

TEST(SpeedCommandeTest, MethodAndModeChooseTheRows) {
  const std::pair<QStringList, QStringList> cas[] = {
      {{"--method", "4", "--no-secure"}, {"4 false"}},
      {{"--method", "all", "--secure"}, {"all true"}},
      {{"--method", "2", "--both"}, {"2 false", "2 true"}},
  };
  for (const auto& [options, attendu] : cas) {
    const TResultat r = Rzq(QStringList{"speed", "--seconds", "0.05", "--json"} + options);
    ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
    QStringList lignes;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.Sortie.toUtf8()).array()) {
      lignes << v["method"].toString() + (v["secure"].toBool() ? " true" : " false");
    }
    EXPECT_EQ(lignes, attendu) << options.join(' ').toStdString();
  }
}

TEST(SpeedCommandeTest, HelpGivesTheDurationAndTheMegabyte) {
  const TResultat r = Rzq({"speed", "--help"});
  EXPECT_EQ(r.Statut, 0);
  EXPECT_TRUE(r.Sortie.startsWith("Usage: rzq speed [options]"));
  EXPECT_TRUE(r.Sortie.contains("demi-minute"));
  EXPECT_TRUE(r.Sortie.contains("10^6 octets"));
  for (const char* option : {"--seconds", "--method", "--secure", "--no-secure", "--both", "--seed",
                             "--json", "--help"}) {
    EXPECT_TRUE(r.Sortie.contains(option)) << option;
  }
}

// Bad usage: status 2, nothing measured, a message naming what is wrong.
TEST(SpeedCommandeTest, BadUsageIsRefused) {
  const std::pair<QStringList, const char*> cas[] = {
      {{"--seconds", "0.04"}, "--seconds"},
      {{"--seconds", "60.5"}, "--seconds"},
      {{"--seconds", "1e1"}, "--seconds"},
      {{"--seconds", "-1"}, "--seconds"},
      {{"--seconds", ".5"}, "--seconds"},
      {{"--method", "6"}, "--method"},
      {{"--method", "0"}, "--method"},
      {{"--secure", "--no-secure"}, "s'excluent"},
      {{"--both", "--secure"}, "s'excluent"},
      {{"--seed", "x"}, "--seed"},
      {{"encore"}, "« encore »"},
  };
  for (const auto& [options, message] : cas) {
    const TResultat r = Rzq(QStringList{"speed"} + options);
    EXPECT_EQ(r.Statut, 2) << options.join(' ').toStdString();
    EXPECT_EQ(r.Sortie, "");
    EXPECT_TRUE(r.Erreurs.startsWith("rzq speed : ")) << r.Erreurs.toStdString();
    EXPECT_TRUE(r.Erreurs.contains(message)) << r.Erreurs.toStdString();
  }
}

TEST(VersionCommandeTest, VersionAndRevision) {
  const TResultat longue = Rzq({"--version"});
  const TResultat courte = Rzq({"version"});
  EXPECT_EQ(longue.Statut, 0);
  EXPECT_EQ(courte.Statut, 0);
  EXPECT_EQ(longue.Sortie, courte.Sortie);
  const QString revision = RZQ_REVISION;
  // A git checkout builds its revision in.
  if (QDir(RZQ_SOURCES).exists(".git")) {
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{4,40}$").match(revision).hasMatch()) << RZQ_REVISION;
  }
  const QString attendue =
      QStringLiteral("rzq %1%2\n")
          .arg(RZQ_VERSION_PROJET,
               revision.isEmpty() ? QString() : QStringLiteral(" (révision %1)").arg(revision));
  EXPECT_EQ(longue.Sortie, attendue);
  EXPECT_EQ(Rzq({"version", "x"}).Statut, 2);
}

}  // namespace
