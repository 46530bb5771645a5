// Runs rzq with its arguments as bytes (QProcess would take them as text), its
// standard output on a file, on /dev/full, closed, or on a pipe whose reader
// is gone, and its standard input on a file that holds the given bytes, or
// closed; for the tests of what a command does with names that are not text,
// with an output it cannot write and with the bytes it reads. ExecuterSurTube
// gives its standard output to a pipe that the test reads, so that the test
// acts while rzq waits on it. The includer defines RZQ_EXECUTABLE.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace rzq::test {

// How the standard output of a process started by Executer is set.
enum class TSortie { Fichier, Pleine, Fermee, TubeSansLecteur };
// How its standard input is set: a file of the given bytes, or closed.
enum class TEntree { Fichier, Fermee };

struct TExecution {
  int Statut;  // the exit status, or minus the signal that ended the process
  std::string Sortie;
  std::string Erreur;
  double Secondes;  // from the start to the end of the process
};

// Everything written to the temporary file.
inline std::string LireTout(std::FILE* flux) {
  std::rewind(flux);
  std::string texte;
  char tampon[4096];
  for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, flux)) > 0;)
    texte.append(tampon, n);
  return texte;
}

// The process's arguments, rzq first, as the argv of posix_spawn.
struct TLigne {
  explicit TLigne(const std::vector<std::string>& arguments) : Mots{RZQ_EXECUTABLE} {
    Mots.insert(Mots.end(), arguments.begin(), arguments.end());
    for (std::string& mot : Mots) Argv.push_back(mot.data());
    Argv.push_back(nullptr);
  }
  std::vector<std::string> Mots;
  std::vector<char*> Argv;
};

// SIGPIPE as a shell leaves it, whatever this process does with it.
struct TAttributsShell {
  TAttributsShell() {
    posix_spawnattr_init(&Attributs);
    sigset_t parDefaut;
    sigemptyset(&parDefaut);
    sigaddset(&parDefaut, SIGPIPE);
    posix_spawnattr_setsigdefault(&Attributs, &parDefaut);
    posix_spawnattr_setflags(&Attributs, POSIX_SPAWN_SETSIGDEF);
  }
  ~TAttributsShell() { posix_spawnattr_destroy(&Attributs); }
  posix_spawnattr_t Attributs;
};

// Starts rzq with the given arguments and file actions (destroyed here), SIGPIPE
// as a shell leaves it: its pid, or -1 when it could not be started (a failure
// of the test).
inline pid_t Lancer(const std::vector<std::string>& arguments,
                    posix_spawn_file_actions_t& actions) {
  const TAttributsShell attributs;
  TLigne ligne(arguments);
  pid_t pid = -1;
  const int lance =
      posix_spawn(&pid, RZQ_EXECUTABLE, &actions, &attributs.Attributs, ligne.Argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(lance, 0);
  return lance == 0 ? pid : -1;
}

// Waits for the process started by Lancer: its exit status, or minus the
// signal that ended it (0 when it was never started).
inline int Attendre(pid_t pid) {
  if (pid < 0) return 0;
  int statut = 0;
  EXPECT_EQ(::waitpid(pid, &statut, 0), pid);
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -WTERMSIG(statut);
}

inline TExecution Executer(const std::vector<std::string>& arguments,
                           TSortie sortie = TSortie::Fichier, const std::string& entree = {},
                           TEntree modeEntree = TEntree::Fichier) {
  std::FILE* fichierSortie = std::tmpfile();
  std::FILE* fichierErreur = std::tmpfile();
  std::FILE* fichierEntree = std::tmpfile();
  EXPECT_TRUE(fichierSortie != nullptr && fichierErreur != nullptr && fichierEntree != nullptr);
  EXPECT_EQ(std::fwrite(entree.data(), 1, entree.size(), fichierEntree), entree.size());
  EXPECT_EQ(std::fflush(fichierEntree), 0);
  std::rewind(fichierEntree);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (modeEntree == TEntree::Fermee) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, ::fileno(fichierEntree), 0);
  }
  int tube[2] = {-1, -1};
  switch (sortie) {
    case TSortie::Fichier:
      posix_spawn_file_actions_adddup2(&actions, ::fileno(fichierSortie), 1);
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
  posix_spawn_file_actions_adddup2(&actions, ::fileno(fichierErreur), 2);
  const auto debut = std::chrono::steady_clock::now();
  const pid_t pid = Lancer(arguments, actions);
  if (tube[1] >= 0) ::close(tube[1]);
  const int statut = Attendre(pid);
  const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
  TExecution r{statut, LireTout(fichierSortie), LireTout(fichierErreur), duree.count()};
  std::fclose(fichierSortie);
  std::fclose(fichierErreur);
  std::fclose(fichierEntree);
  return r;
}

// rzq with its standard output on a pipe that holds capacite bytes (at
// least a page) and its standard error on a file. pendant(lecteur, lus) reads
// from the pipe what it awaits, appending it to lus, and acts: rzq cannot
// have written more than lus.size() + capacite bytes by then. The rest is
// then read to the end.
inline TExecution ExecuterSurTube(const std::vector<std::string>& arguments, int capacite,
                                  const std::function<void(int, std::string&)>& pendant) {
  std::FILE* fichierErreur = std::tmpfile();
  EXPECT_TRUE(fichierErreur != nullptr);
  int tube[2] = {-1, -1};
  EXPECT_EQ(::pipe2(tube, O_CLOEXEC), 0);
  EXPECT_EQ(::fcntl(tube[1], F_SETPIPE_SZ, capacite), capacite);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(fichierErreur), 2);
  const auto debut = std::chrono::steady_clock::now();
  const pid_t pid = Lancer(arguments, actions);
  ::close(tube[1]);
  std::string sortie;
  if (pid > 0) pendant(tube[0], sortie);
  char tampon[65536];
  for (ssize_t n; (n = ::read(tube[0], tampon, sizeof tampon)) != 0;) {
    if (n > 0) sortie.append(tampon, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  ::close(tube[0]);
  const int statut = Attendre(pid);
  const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
  TExecution r{statut, sortie, LireTout(fichierErreur), duree.count()};
  std::fclose(fichierErreur);
  return r;
}

// Reads from lecteur, appending to lus, until lus holds at least n bytes or the
// pipe ends.
inline void LireAuMoins(int lecteur, std::string& lus, std::size_t n) {
  char tampon[4096];
  while (lus.size() < n) {
    const ssize_t r = ::read(lecteur, tampon, std::min(sizeof tampon, n - lus.size()));
    if (r == 0 || (r < 0 && errno != EINTR)) return;
    if (r > 0) lus.append(tampon, static_cast<std::size_t>(r));
  }
}

}  // namespace rzq::test
