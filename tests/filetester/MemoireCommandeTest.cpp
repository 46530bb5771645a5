// The memory of `rzq filetest`, as the system counts it for the process: flat
// whatever the file's size, and bounded for a file that keeps growing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "AidesTest.h"

extern char** environ;

namespace {

std::string LireFichier(const std::string& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

// The peak resident memory of `rzq filetest` on a file, in KiB, with its exit
// status; pendant, when given, runs beside it once the run has written its
// first step line.
struct TMemoire {
  int Statut;
  long PicKio;
  std::string Erreur;
};

TMemoire MesurerMemoire(const std::string& fichier,
                        const std::function<void(const std::atomic<bool>& fini)>& pendant = {}) {
  rzq::test::TDossierTemporaire dossier;
  const std::string cheminSortie = dossier.Dossier() + "/sortie";
  const std::string cheminErreur = dossier.Dossier() + "/erreur";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, cheminSortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, cheminErreur.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> ligne = {RZQ_EXECUTABLE, "filetest", fichier};
  std::vector<char*> argv;
  for (std::string& argument : ligne) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, RZQ_EXECUTABLE, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::atomic<bool> fini{false};
  std::thread aCote;
  if (pendant) {
    aCote = std::thread([&] {
      while (!fini && LireFichier(cheminSortie).find("1 - ") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      pendant(fini);
    });
  }
  int statut = 0;
  rusage usage{};
  EXPECT_EQ(::wait4(pid, &statut, 0, &usage), pid);
  fini = true;
  if (aCote.joinable()) aCote.join();
  return {WIFEXITED(statut) ? WEXITSTATUS(statut) : -1, usage.ru_maxrss, LireFichier(cheminErreur)};
}

// The memory stays within 64 MiB of the program's size on an empty file,
// whether the file is large or keeps growing while it is read; a file that
// keeps growing ends as changed rather than being followed without end.
TEST(FileTesterCommand, MemoryStaysFlatForALargeOrGrowingFile) {
  rzq::test::TDossierTemporaire dossier;
  const TMemoire vide = MesurerMemoire(dossier.Fichier("vide", ""));
  ASSERT_EQ(vide.Statut, 0) << vide.Erreur;
  const long borne = vide.PicKio + 64 * 1024;

  // Holes read as zeros: 24 MiB of them took over 96 MiB when the streams
  // held the whole file.
  const std::string creux = dossier.Fichier("creux", "");
  ASSERT_EQ(::truncate(creux.c_str(), off_t{24} << 20), 0);
  const TMemoire grand = MesurerMemoire(creux);
  EXPECT_EQ(grand.Statut, 0) << grand.Erreur;
  EXPECT_LE(grand.PicKio, borne) << "empty file: " << vide.PicKio << " KiB";

  // Appended to, 1 MiB at a time, until the run ends (at most 1 GiB).
  const std::string croissant = dossier.Fichier("croissant", rzq::test::OctetsAleatoires(8 << 20));
  const TMemoire change = MesurerMemoire(croissant, [&](const std::atomic<bool>& fini) {
    std::ofstream ajout(croissant, std::ios::binary | std::ios::app);
    const std::string morceau(std::size_t{1} << 20, 'a');
    for (int i = 0; i < 1024 && !fini; ++i) ajout.write(morceau.data(), 1 << 20).flush();
  });
  EXPECT_EQ(change.Statut, 2);
  EXPECT_EQ(change.Erreur, "rzq filetest : Le fichier « " + croissant +
                               " » a changé entre le chiffrement et la comparaison\n");
  EXPECT_LE(change.PicKio, borne) << "empty file: " << vide.PicKio << " KiB";
}

}  // namespace
