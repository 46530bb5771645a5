// `rzq filetest` as a user runs it: its log on standard output, its error on
// standard error and its exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AidesTest.h"
#include "Processus.h"

namespace {

using rzq::test::JournalComplet;
using rzq::test::JournalErreurOuverture;

struct TResultat {
  int Statut;
  std::vector<std::string> Sortie;  // lines, time masked
  std::string Erreur;
};

TResultat Lancer(const QStringList& arguments) {
  const rzq::test::TResultatRzq rzq = rzq::test::LancerRzq(QStringList{"filetest"} + arguments);
  TResultat r{rzq.Statut, {}, rzq.Erreurs};
  for (const std::string& ligne : rzq::test::Decouper(rzq.Sortie)) {
    if (!ligne.empty()) r.Sortie.push_back(rzq::test::Masquer(ligne));
  }
  return r;
}

// Standard output keeps the empty line ahead of the verdict.
std::vector<std::string> SansLignesVides(std::vector<std::string> lignes) {
  std::erase(lignes, "");
  return lignes;
}

// How the standard output of a process started by Executer is set.
enum class TSortie { Fichier, Pleine, Fermee, TubeSansLecteur };

struct TExecution {
  int Statut;  // the exit status, or minus the signal that ended the process
  std::string Sortie;
  std::string Erreur;
};

std::string Lire(const std::string& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

// Runs rzq with arguments as bytes (QProcess would take them as text).
TExecution Executer(const std::vector<std::string>& arguments, TSortie sortie = TSortie::Fichier) {
  rzq::test::TDossierTemporaire dossier;
  const std::string cheminSortie = dossier.Dossier() + "/sortie";
  const std::string cheminErreur = dossier.Dossier() + "/erreur";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int tube[2] = {-1, -1};
  switch (sortie) {
    case TSortie::Fichier:
      posix_spawn_file_actions_addopen(&actions, 1, cheminSortie.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
    case TSortie::Pleine:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case TSortie::Fermee:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case TSortie::TubeSansLecteur:
      EXPECT_EQ(::pipe(tube), 0);
      ::close(tube[0]);  // the reader is gone before the first write
      posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
      posix_spawn_file_actions_addclose(&actions, tube[1]);
      break;
  }
  posix_spawn_file_actions_addopen(&actions, 2, cheminErreur.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // SIGPIPE as a shell leaves it, whatever this process does with it.
  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t parDefaut;
  sigemptyset(&parDefaut);
  sigaddset(&parDefaut, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributs, &parDefaut);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> ligne = {RZQ_EXECUTABLE};
  ligne.insert(ligne.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : ligne) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int lance = posix_spawn(&pid, RZQ_EXECUTABLE, &actions, &attributs, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  if (tube[1] >= 0) ::close(tube[1]);
  EXPECT_EQ(lance, 0);
  int statut = 0;
  EXPECT_EQ(::waitpid(pid, &statut, 0), pid);
  return {WIFEXITED(statut) ? WEXITSTATUS(statut) : -WTERMSIG(statut), Lire(cheminSortie),
          Lire(cheminErreur)};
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
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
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
    EXPECT_EQ(r.Erreur.rfind(c.DebutErreur, 0), 0u) << r.Erreur;
  }
}

// A name that is not UTF-8 reaches the file byte for byte and shows as \xFF.
TEST(FileTesterCommand, NameThatIsNotUtf8ReachesTheFileByteForByte) {
  rzq::test::TDossierTemporaire dossier;
  const TExecution present = Executer({"filetest", dossier.Fichier("b\xff", "hi\n")});
  EXPECT_EQ(present.Statut, 0) << present.Erreur;
  EXPECT_EQ(present.Erreur, "");
  const std::string absent = dossier.Dossier() + "/c\xff";
  const TExecution r = Executer({"filetest", absent});
  EXPECT_EQ(r.Statut, 2);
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
      {{"filetest", "--help"}, "rzq : "},
  };
  const std::pair<TSortie, std::string> sorties[] = {
      {TSortie::Pleine, "plus de place sur le disque"},
      {TSortie::Fermee, "descripteur de fichier invalide"},
  };
  for (const auto& [arguments, prefixe] : commandes) {
    for (const auto& [sortie, raison] : sorties) {
      const TExecution r = Executer(arguments, sortie);
      EXPECT_EQ(r.Statut, 2) << arguments.front() << " " << raison;
      EXPECT_EQ(r.Erreur,
                prefixe + "Écriture impossible sur la sortie standard : " + raison + "\n");
    }
    const TExecution tube = Executer(arguments, TSortie::TubeSansLecteur);
    EXPECT_EQ(tube.Statut, -SIGPIPE) << arguments.front();
    EXPECT_EQ(tube.Erreur, "");
  }
}

// The parser's faults in French, shown as typed; every argument reaches the
// command, the toolkit's own options included.
TEST(RzqCommand, BadOptionsAreToldInFrenchAndNoArgumentIsTakenOut) {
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
