// TSortieLignes: the sink that writes a command's log to a C stream, one line
// per call (or a text as it is, Ecrire), flushed at once so that a reader (or a log file left by an
// interrupted run) has every line written so far.
//
// A stream that cannot take a line (a full disk, a closed descriptor) stops the
// run: the first failing call raises ESortieImpossible with the system's
// reason, and every later call writes nothing and returns, so that the run's
// clean-up still runs to its end. A pipe closed by its reader ends the process
// by SIGPIPE, as for any program, unless that signal is ignored.
//
// The owner keeps the object alive for the run; the run calls it through a
// TTrace that refers to it. One thread.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "RZQTools.h"

namespace rzq {

class ESortieImpossible : public Exception {
 public:
  using Exception::Exception;
};

class TSortieLignes {
 public:
  // nom names the stream in the message, e.g. "la sortie standard".
  explicit TSortieLignes(std::FILE* flux, const char* nom = "la sortie standard")
      : Flux(flux), Nom(nom) {}

  void operator()(const std::string& ligne);
  // The text as it is, without a line end of its own.
  void Ecrire(std::string_view texte);

  // Flushes what the stream still holds (text written around the sink);
  // raises ESortieImpossible when that fails.
  void Vider();

  bool EnEchec() const { return Echec; }

 private:
  void Envoyer(std::string_view texte, bool finDeLigne);
  [[noreturn]] void Signaler(int erreur);

  std::FILE* Flux;
  const char* Nom;
  bool Echec = false;
};

}  // namespace rzq
