// Runs rzq with its arguments as bytes (QProcess would take them as text), its
// standard output on a file, on /dev/full, closed, or on a pipe whose reader
// is gone, and its standard input on a file that holds the given bytes; for
// the tests of what a command does with names that are not text, with an
// output it cannot write and with the bytes it reads. The includer defines
// RZQ_EXECUTABLE.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace rzq::test {

// How the standard output of a process started by Executer is set.
enum class TSortie { Fichier, Pleine, Fermee, TubeSansLecteur };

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

inline TExecution Executer(const std::vector<std::string>& arguments,
                           TSortie sortie = TSortie::Fichier, const std::string& entree = {}) {
  std::FILE* fichierSortie = std::tmpfile();
  std::FILE* fichierErreur = std::tmpfile();
  std::FILE* fichierEntree = std::tmpfile();
  EXPECT_TRUE(fichierSortie != nullptr && fichierErreur != nullptr && fichierEntree != nullptr);
  EXPECT_EQ(std::fwrite(entree.data(), 1, entree.size(), fichierEntree), entree.size());
  EXPECT_EQ(std::fflush(fichierEntree), 0);
  std::rewind(fichierEntree);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(fichierEntree), 0);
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
  const auto debut = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int lance = posix_spawn(&pid, RZQ_EXECUTABLE, &actions, &attributs, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  if (tube[1] >= 0) ::close(tube[1]);
  EXPECT_EQ(lance, 0);
  int statut = 0;
  EXPECT_EQ(::waitpid(pid, &statut, 0), pid);
  const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
  TExecution r{WIFEXITED(statut) ? WEXITSTATUS(statut) : -WTERMSIG(statut), LireTout(fichierSortie),
               LireTout(fichierErreur), duree.count()};
  std::fclose(fichierSortie);
  std::fclose(fichierErreur);
  std::fclose(fichierEntree);
  return r;
}

}  // namespace rzq::test
