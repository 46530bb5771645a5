// `rzq filetest` as a user runs it: its log on standard output, its error on
// standard error and its exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <csignal>
#include <string>
#include <vector>

#include "AidesTest.h"
#include "Processus.h"
#include "ProcessusOctets.h"

namespace {

using rzq::test::JournalComplet;
using rzq::test::JournalErreurOuverture;

// Runs the rzq command as a separate process and checks its exit status, standard output and
// standard error against expected French texts. Lancer serves the filetest subcommand alone: it
// puts the subcommand first, masks times in the log and drops empty lines. Executer takes plain
// byte strings and a chosen kind of standard output, and also runs selftest and the top-level
// options. A full log expected from Lancer goes through SansLignesVides, so that both sides lack
// the blank line before the verdict. Tests that need files make their own temporary folder, so
// they share no state and can run in any order.
struct TResultat {
  int Statut;
  std::vector<std::string> Sortie;  // lines, time masked
  std::string Erreur;
};

TResultat Lancer(const QStringList& arguments) {
  const rzq::test::TResultatRzq rzq = rzq::test::LancerRzq(QStringList{"filetest"} + arguments);
  TResultat r{rzq.Statut, {}, rzq.Erreurs};
  for (const std::string& ligne : rzq::test::Decouper(rzq.Sortie)) {
    // The blank line goes here, so a test that cares about it has to read the output of LancerRzq
    // itself.
    if (!ligne.empty()) r.Sortie.push_back(rzq::test::Masquer(ligne));
  }
  return r;
}

// Standard output keeps the empty line ahead of the verdict.
std::vector<std::string> SansLignesVides(std::vector<std::string> lignes) {
  // The list was taken by value, so the caller's log keeps its empty lines.
  std::erase(lignes, "");
  return lignes;
}

using rzq::test::Executer;
using rzq::test::TExecution;
using rzq::test::TSortie;

TEST(FileTesterCommand, RoundTripsAFileOfRandomBytes) {
  rzq::test::TDossierTemporaire dossier;
  const QString chemin =
      QString::fromStdString(dossier.Fichier("aleatoire", rzq::test::OctetsAleatoires(200'000)));
  // One run without a seed and one with a fixed seed: the expected log is the same, so the choice
  // of seed must not show in it.
  for (const QStringList& options : {QStringList{}, QStringList{"--seed", "12345"}}) {
    const TResultat r = Lancer(options + QStringList{chemin});
    EXPECT_EQ(r.Statut, 0) << r.Erreur;
    EXPECT_EQ(r.Sortie, SansLignesVides(JournalComplet(true)));
    EXPECT_EQ(r.Erreur, "");
  }
}

TEST(FileTesterCommand, KeepsTheEmptyLineAheadOfTheVerdict) {
  rzq::test::TDossierTemporaire dossier;
  // LancerRzq is called directly because Lancer would drop the very line under test. The empty
  // file also shows that zero bytes still earn an OK verdict.
  const rzq::test::TResultatRzq r =
      rzq::test::LancerRzq({"filetest", QString::fromStdString(dossier.Fichier("vide", ""))});
  EXPECT_NE(
      r.Sortie.find("fichier fourni\n\nOK - Le flux décodé est identique au fichier fourni\n"),
      std::string::npos);
}

// Bad inputs: exit status 2, the log of the steps reached, the message on
// standard error, and no verdict.
TEST(FileTesterCommand, BadInputsExitWithTwoAndTheirMessage) {
  rzq::test::TDossierTemporaire dossier;
  const std::string tube = dossier.Dossier() + "/tube";
  // Nothing opens this pipe for writing, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  // The log of a run that fails only at the comparison: all three steps are announced, then the
  // separator and closing line follow with no OK or ECHEC line between them.
  const std::vector<std::string> journalComparaison = {
      rzq::test::kInitialisation,
      rzq::test::kSeparateur,
      "1 - Chiffrement du fichier dans un flux en mémoire",
      "2 - Déchiffrement du fichier dans un autre flux en mémoire",
      "3 - Comparaison du flux obtenu avec le fichier fourni",
      rzq::test::kSeparateur,
      rzq::test::kFin};
  struct TCas {
    std::string Fichier;
    std::string DebutErreur;  // standard error starts with it
    std::vector<std::string> Journal;
  };
  const TCas cas[] = {
      {tube, "rzq filetest : « " + tube + " » n'est pas un fichier ordinaire mais un tube : ",
       JournalErreurOuverture()},
      {"/dev/zero", "rzq filetest : « /dev/zero » n'est pas un fichier ordinaire mais un ",
       JournalErreurOuverture()},
      {dossier.Dossier(),
       "rzq filetest : « " + dossier.Dossier() + " » est un dossier et non un fichier ordinaire : ",
       JournalErreurOuverture()},
      {"", "rzq filetest : Aucun fichier choisi\n", JournalErreurOuverture()},
      // The process's own status line differs between the two reads: the run
      // allocates its streams in between.
      {"/proc/self/stat",
       "rzq filetest : Le fichier « /proc/self/stat » a changé entre le chiffrement et la "
       "comparaison\n",
       journalComparaison},
  };
  for (const auto& c : cas) {
    const TResultat r = Lancer({QString::fromStdString(c.Fichier)});
    EXPECT_EQ(r.Statut, 2) << c.Fichier;
    EXPECT_EQ(r.Sortie, c.Journal) << c.Fichier;
    // rfind with position 0 can match only at the very start, so it gives 0 when the message
    // begins as expected and npos otherwise. The end of the message is left open.
    EXPECT_EQ(r.Erreur.rfind(c.DebutErreur, 0), 0u) << r.Erreur;
  }
}

// A name that is not UTF-8 reaches the file byte for byte and shows as \xFF.
TEST(FileTesterCommand, NameThatIsNotUtf8ReachesTheFileByteForByte) {
  rzq::test::TDossierTemporaire dossier;
  // Executer is used because its arguments are byte strings: a lone 0xFF is not valid UTF-8, and
  // QString::fromStdString in the Lancer path would replace it.
  const TExecution present = Executer({"filetest", dossier.Fichier("b\xff", "hi\n")});
  EXPECT_EQ(present.Statut, 0) << present.Erreur;
  EXPECT_EQ(present.Erreur, "");
  const std::string absent = dossier.Dossier() + "/c\xff";
  const TExecution r = Executer({"filetest", absent});
  EXPECT_EQ(r.Statut, 2);
  // The doubled backslash expects four visible characters, \xFF, in the message and not the raw
  // byte.
  EXPECT_EQ(r.Erreur, "rzq filetest : Impossible d'ouvrir le fichier « " + dossier.Dossier() +
                          "/c\\xFF » : aucun fichier ou dossier de ce nom\n");
}

// Standard output that cannot be written stops the run: status 2 and the
// system's reason; a pipe that its reader closed ends it silently by SIGPIPE.
TEST(RzqCommand, UnwritableStandardOutputStopsTheRun) {
  rzq::test::TDossierTemporaire dossier;
  const std::string fichier = dossier.Fichier("f", rzq::test::OctetsAleatoires(1000));
  const std::pair<std::vector<std::string>, std::string> commandes[] = {
      {{"filetest", fichier}, "rzq filetest : "},
      {{"selftest", "--iterations", "1"}, "rzq selftest : "},
      {{"--help"}, "rzq : "},
      {{"filetest", "--help"}, "rzq filetest : "},
  };
  // The two reasons are the system errors ENOSPC, for a full device, and EBADF, for a closed
  // descriptor.
  const std::pair<TSortie, std::string> sorties[] = {
      {TSortie::Pleine, "plus de place sur le disque"},
      {TSortie::Fermee, "descripteur de fichier invalide"},
  };
  for (const auto& [arguments, prefixe] : commandes) {
    for (const auto& [sortie, raison] : sorties) {
      const TExecution r = Executer(arguments, sortie);
      EXPECT_EQ(r.Statut, 2) << arguments.front() << " " << raison;
      // Equality over the whole text also proves that nothing else, such as a second report of the
      // same failure, reaches standard error.
      EXPECT_EQ(r.Erreur,
                prefixe + "Écriture impossible sur la sortie standard : " + raison + "\n");
    }
    const TExecution tube = Executer(arguments, TSortie::TubeSansLecteur);
    // A process ended by a signal has the negated signal number as its status, so -SIGPIPE cannot
    // be confused with the ordinary exit status 2.
    EXPECT_EQ(tube.Statut, -SIGPIPE) << arguments.front();
    EXPECT_EQ(tube.Erreur, "");
  }
}

// The parser's faults in French, shown as typed; every argument reaches the
// command, the toolkit's own options included.
TEST(RzqCommand, BadOptionsAreToldInFrenchAndNoArgumentIsTakenOut) {
  // A long option is named without its value, so --inconnue=3 is reported as --inconnue, while
  // single-dash arguments are quoted whole. After a bare --, the same dashed text is a file name,
  // hence the opening error in the last case.
  const std::pair<std::vector<std::string>, std::string> cas[] = {
      {{"filetest", "--inconnue", "a"}, "rzq filetest : option inconnue « --inconnue »"},
      {{"filetest", "--inconnue=3", "a"}, "rzq filetest : option inconnue « --inconnue »"},
      {{"filetest", "-xyz", "a"}, "rzq filetest : option inconnue « -xyz »"},
      {{"filetest", "-qmljsdebugger=port:1234", "a"},
       "rzq filetest : option inconnue « -qmljsdebugger=port:1234 »"},
      {{"selftest", "-platform", "offscreen"}, "rzq selftest : option inconnue « -platform »"},
      {{"filetest", "a", "--seed"}, "rzq filetest : valeur manquante pour l'option « --seed »"},
      {{"selftest", "--series"}, "rzq selftest : valeur manquante pour l'option « --series »"},
      {{"filetest", "--help=oui", "a"},
       "rzq filetest : l'option « --help » ne prend pas de valeur"},
      {{"selftest", "--secure=1"}, "rzq selftest : l'option « --secure » ne prend pas de valeur"},
      {{"filetest", "a", "b\xff"}, "rzq filetest : argument inattendu « b\\xFF »"},
      {{"\xfe"}, "rzq : commande inconnue « \\xFE »"},
      {{"filetest", "--", "-qmljsdebugger=port:1234"},
       "rzq filetest : Impossible d'ouvrir le fichier « -qmljsdebugger=port:1234 » : aucun fichier "
       "ou "
       "dossier de ce nom"},
  };
  for (const auto& [arguments, message] : cas) {
    const TExecution r = Executer(arguments);
    EXPECT_EQ(r.Statut, 2) << message;
    // Only the first line is compared; if there is no newline, find gives npos and substr keeps
    // the whole text.
    EXPECT_EQ(r.Erreur.substr(0, r.Erreur.find('\n')), message);
  }
}

TEST(FileTesterCommand, FileThatCannotBeOpenedExitsWithTwoAndItsMessage) {
  rzq::test::TDossierTemporaire dossier;
  const std::string absent = dossier.Dossier() + "/absent";
  const TResultat r = Lancer({QString::fromStdString(absent)});
  EXPECT_EQ(r.Statut, 2);
  EXPECT_EQ(r.Sortie, JournalErreurOuverture());
  EXPECT_EQ(r.Erreur, "rzq filetest : Impossible d'ouvrir le fichier « " + absent +
                          " » : aucun fichier ou dossier de ce nom\n");
}

TEST(FileTesterCommand, BadUsageExitsWithTwoAndRunsNothing) {
  // The seed cases cover text, a negative number, a repeated option and 4294967296, which is 2^32,
  // one more than the largest unsigned 32-bit value.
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
    // This tells refused usage from a file that cannot be opened: both exit with 2, but the latter
    // still writes a log.
    EXPECT_TRUE(r.Sortie.empty()) << arguments.join(' ').toStdString();
    EXPECT_NE(r.Erreur.find("rzq filetest : "), std::string::npos) << r.Erreur;
  }
}

TEST(FileTesterCommand, HelpDescribesTheFileAndTheSeed) {
  const TResultat r = Lancer({"--help"});
  EXPECT_EQ(r.Statut, 0);
  // An assertion that ends the test, since front() on an empty vector is undefined.
  ASSERT_FALSE(r.Sortie.empty());
  EXPECT_EQ(r.Sortie.front(), "Utilisation : rzq filetest [options] FICHIER");
  bool graine = false;
  for (const auto& ligne : r.Sortie)
    graine = graine || ligne.find("--seed <S>") != std::string::npos;
  EXPECT_TRUE(graine);
}

}  // namespace

int main(int argc, char** argv) {
  // QCoreApplication keeps references to argc and argv, so they must outlive it, as main's own
  // parameters do. It exists before the first test starts and until the last has ended.
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
