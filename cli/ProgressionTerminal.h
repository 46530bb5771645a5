// TProgressionTerminal: a command's one updating progress line on standard
// error.
//
// While a command's run works, a small thread of this object redraws one line
// on standard error every 250 ms from the run's TProgression (by default
// « 42 % - 9,4 Mo/s - reste 12 s », from FormaterAvancement; a command may give
// its own text). The line is shown only when standard error is a terminal,
// TERM is not dumb, the user did not ask for silence (--quiet), the command's
// rule (TRegleLigne) allows it and the stream that erases it on standard error
// could be made; otherwise the object draws nothing and its streams are the
// plain standard output and standard error. Standard output is never drawn
// on, so a log written there stays exact.
//
// Nothing may share a line with the progress: everything the command writes
// while the line may be shown goes through Sortie() and Erreurs(), streams
// that erase the line before they write (and the line is redrawn at the next
// tick, below what they wrote, once that ends with a line end). Sortie() wraps
// standard output only when it is a terminal too; redirected, it is stdout
// itself.
//
// Usage, on the command's thread:
//
//   TProgression progression;
//   TProgressionTerminal ligne(progression, silencieux);
//   ... run(ligne.Sortie(), ligne.Erreurs(), &progression) ...
//   ligne.Terminer();  // or the destructor: the thread stops, the line goes
//
// The streams are valid until the object is destroyed; any thread may write
// to them. The drawing thread never takes SIGINT, SIGTERM or SIGHUP: they go
// to the command's thread. The progression must outlive this object.
#pragma once

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "RZQProgression.h"

namespace rzq::cli {

// What standard output may be for a command's line to show.
enum class TRegleLigne {
  // Anything but a pipe or a socket: a command whose output is text (a log, a
  // table), which may go to a pager that holds the terminal (rzq speed | less)
  // or to a reader that leaves early (| head -3).
  SortieSansLecteur,
  // Anything: a command whose output is a binary stream (rzq flux), which
  // never goes to a pager, so that its progress shows where it is piped, as
  // pv's and dd status=progress's do.
  SortieQuelconque,
};

class TProgressionTerminal {
 public:
  // The text of the line, read on the drawing thread from the progression's
  // atomic figures.
  using TTexte = std::function<std::string(const TProgression&)>;

  static constexpr std::chrono::milliseconds kPeriode{250};

  // Starts the drawing thread when the line may show (LigneVisible) and
  // silencieux is false. texte empty: FormaterAvancement of the share done, the
  // units done as bytes and the seconds since the run began.
  TProgressionTerminal(TProgression& progression, bool silencieux, TTexte texte = {},
                       TRegleLigne regle = TRegleLigne::SortieSansLecteur);
  ~TProgressionTerminal();
  TProgressionTerminal(const TProgressionTerminal&) = delete;
  TProgressionTerminal& operator=(const TProgressionTerminal&) = delete;

  // True when the line is shown (see above).
  bool Actif() const { return Actif_; }

  // Whether the outputs and TERM allow the line under the rule (everything
  // above but --quiet).
  static bool LigneVisible(TRegleLigne regle);
  // Erases a line that may be shown; async-signal-safe, for a handler about
  // to end the process.
  static void EffacerDepuisUnSignal() noexcept;

  // Standard output and standard error, for everything the command writes
  // while it runs.
  std::FILE* Sortie() const { return Sortie_; }
  std::FILE* Erreurs() const { return Erreurs_; }

  // Stops the thread and erases the line; nothing is drawn afterwards. The
  // streams still work. Idempotent.
  void Terminer();

 private:
  static ssize_t EcrireSortie(void* cookie, const char* octets, size_t n);
  static ssize_t EcrireErreurs(void* cookie, const char* octets, size_t n);
  ssize_t Ecrire(std::FILE* flux, const char* octets, size_t n);
  void Dessiner();  // under Verrou
  void Effacer();   // under Verrou
  void Boucle(std::stop_token arret);

  TProgression& Progression;
  TTexte Texte;
  bool Actif_ = false;
  std::FILE* Sortie_ = stdout;
  std::FILE* Erreurs_ = stderr;

  std::mutex Verrou;
  std::condition_variable_any Reveil;
  std::size_t Affiches = 0;  // characters of the line now shown, 0 when none
  bool DebutDeLigne = true;  // the last byte written through us ended a line
  bool Fini = false;
  struct sigaction AncienTstp {};
  struct sigaction AncienQuit {};
  struct sigaction AncienCont {};
  std::jthread Dessinateur;
};

}  // namespace rzq::cli
