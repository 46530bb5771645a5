// TCommandeLongue: what a long-running sub-command of rzq wraps its run in.
//
// It owns the run's TProgression, shows it on the terminal
// (TProgressionTerminal: one line on standard error, unless --quiet, standard
// error is not a terminal, or the command's rule refuses its standard output)
// and lets SIGINT, SIGTERM and SIGHUP stop the run (TArretParSignal). The
// command hands the progression to its run and writes everything through
// Sortie() and Erreurs(); a run that leaves as EInterruption leaves the
// command the same way, and Executer gives the status (130 or 143). Created
// on the command's thread once the options are parsed, destroyed when the
// command returns.
#pragma once

#include <QCommandLineOption>
#include <cstdio>

#include "ArretSignal.h"
#include "ProgressionTerminal.h"
#include "RZQProgression.h"

namespace rzq::cli {

class TCommandeLongue {
 public:
  // --quiet: no progress line. Its help says when the line shows under the
  // command's rule.
  static QCommandLineOption OptionSilence(TRegleLigne regle = TRegleLigne::SortieSansLecteur);

  explicit TCommandeLongue(bool silencieux, TProgressionTerminal::TTexte texte = {},
                           TRegleLigne regle = TRegleLigne::SortieSansLecteur)
      : Arret(Progression_), Ligne(Progression_, silencieux, std::move(texte), regle) {}

  TProgression& Progression() { return Progression_; }
  std::FILE* Sortie() const { return Ligne.Sortie(); }
  std::FILE* Erreurs() const { return Ligne.Erreurs(); }

 private:
  TProgression Progression_;
  TArretParSignal Arret;
  TProgressionTerminal Ligne;
};

}  // namespace rzq::cli
