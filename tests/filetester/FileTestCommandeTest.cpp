// `rzq filetest` as a user runs it: its log on standard output, its error on
// standard error and its exit statuses.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include "AidesTest.h"

namespace {

using rzq::test::JournalComplet;
using rzq::test::JournalErreurOuverture;

struct TResultat {
  int Statut;
  std::vector<std::string> Sortie;  // lines, time masked
  std::string Erreur;
};

TResultat Lancer(const QStringList& arguments) {
  QProcess rzq;
  rzq.start(QStringLiteral(RZQ_EXECUTABLE), QStringList{"filetest"} + arguments);
  EXPECT_TRUE(rzq.waitForFinished(120'000));
  TResultat r{rzq.exitStatus() == QProcess::NormalExit ? rzq.exitCode() : -1, {}, {}};
  const QString sortie = QString::fromUtf8(rzq.readAllStandardOutput());
  for (const QString& ligne : sortie.split('\n', Qt::SkipEmptyParts, Qt::CaseSensitive))
    r.Sortie.push_back(rzq::test::MasquerTemps(ligne.toStdString()));
  r.Erreur = rzq.readAllStandardError().toStdString();
  return r;
}

// Standard output keeps the empty line ahead of the verdict.
std::vector<std::string> SansLignesVides(std::vector<std::string> lignes) {
  std::erase(lignes, "");
  return lignes;
}

TEST(FileTesterCommand, RoundTripsAFileOfRandomBytes) {
  rzq::test::TDossierTemporaire dossier;
  const QString chemin =
      QString::fromStdString(dossier.Fichier("aleatoire", rzq::test::OctetsAleatoires(200'000)));
  for (const QStringList& options : {QStringList{}, QStringList{"--seed", "12345"}}) {
    const TResultat r = Lancer(options + QStringList{chemin});
    EXPECT_EQ(r.Statut, 0) << r.Erreur;
    EXPECT_EQ(r.Sortie, SansLignesVides(JournalComplet(true)));
    EXPECT_EQ(r.Erreur, "");
  }
}

TEST(FileTesterCommand, KeepsTheEmptyLineAheadOfTheVerdict) {
  rzq::test::TDossierTemporaire dossier;
  QProcess rzq;
  rzq.start(QStringLiteral(RZQ_EXECUTABLE),
            {"filetest", QString::fromStdString(dossier.Fichier("vide", ""))});
  ASSERT_TRUE(rzq.waitForFinished(60'000));
  EXPECT_TRUE(rzq.readAllStandardOutput().contains(
      "fichier fourni\n\nOK - Le flux décodé est identique au fichier fourni\n"));
}

TEST(FileTesterCommand, FileThatChangesBetweenThePassesExitsWithOne) {
  // The process's own status line differs between the two reads: the run
  // allocates its streams in between.
  const TResultat r = Lancer({"/proc/self/stat"});
  EXPECT_EQ(r.Statut, 1) << r.Erreur;
  EXPECT_EQ(r.Sortie, SansLignesVides(JournalComplet(false)));
}

TEST(FileTesterCommand, FileThatCannotBeOpenedExitsWithTwoAndItsMessage) {
  rzq::test::TDossierTemporaire dossier;
  const std::string absent = dossier.Dossier() + "/absent";
  const TResultat r = Lancer({QString::fromStdString(absent)});
  EXPECT_EQ(r.Statut, 2);
  EXPECT_EQ(r.Sortie, JournalErreurOuverture());
  EXPECT_EQ(r.Erreur, "rzq filetest : Impossible d'ouvrir le fichier « " + absent +
                          " » : No such file or directory\n");
}

TEST(FileTesterCommand, BadUsageExitsWithTwoAndRunsNothing) {
  const QStringList cas[] = {
      {},
      {"a", "b"},
      {"--seed", "x", "a"},
      {"--seed", "-1", "a"},
      {"--seed", "4294967296", "a"},
      {"--seed", "1", "--seed", "2", "a"},
      {"--inconnue", "a"},
  };
  for (const QStringList& arguments : cas) {
    const TResultat r = Lancer(arguments);
    EXPECT_EQ(r.Statut, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(r.Sortie.empty()) << arguments.join(' ').toStdString();
    EXPECT_NE(r.Erreur.find("rzq filetest : "), std::string::npos) << r.Erreur;
  }
}

TEST(FileTesterCommand, HelpDescribesTheFileAndTheSeed) {
  const TResultat r = Lancer({"--help"});
  EXPECT_EQ(r.Statut, 0);
  ASSERT_FALSE(r.Sortie.empty());
  EXPECT_EQ(r.Sortie.front(), "Usage: rzq filetest [options] FICHIER");
  bool graine = false;
  for (const auto& ligne : r.Sortie)
    graine = graine || ligne.find("--seed <S>") != std::string::npos;
  EXPECT_TRUE(graine);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
