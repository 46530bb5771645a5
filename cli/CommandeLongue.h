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
#include <QStringList>
#include <cstdio>
#include <optional>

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

// The skeleton of a long command (selftest, filetest, speed, stats, flux,
// evaluate):
// the command fills the steps, LancerCommandeLongue runs them in this order.
//   1. Analyser(arguments): parses the options, checks every value and seeds
//      the generator (AppliquerGraine, last); returns a status when the
//      command ends there (its help: 0; bad usage, reported: 2), nothing when
//      it runs. It may open what must be open before any stop is taken.
//   2. Ligne(): what the progress line needs (--quiet, its text, its rule);
//      the TCommandeLongue is built from it, and a stop asked from then on
//      leaves through the clean-up.
//   3. Preparer(longue): opens what the run needs (a name that cannot serve
//      is told before the long run) and starts the progression.
//   4. Executer(longue): the run with its progress, each row printed on
//      longue.Sortie() as it comes; returns the status (0, or 1 a failed
//      verdict).
//   5. A stop (EInterruption) out of Executer: Interrompue() closes what has
//      been printed (or writes what the run had measured), then the stop line
//      « rzq <commande> : <message><PrecisionArret()> » goes to standard error
//      (here, and nowhere else), unless JournalArret() says the run's log has
//      written it already; the stop leaves on to Executer of Lanceur.h, which
//      gives the status.
// Any other exception leaves each step unchanged. Built and run on the
// command's thread; the TCommandeLongue lives as long as the object.
//
// A new command: a final class in its file's unnamed namespace, with the
// parser, its options and its plan as members (see SelfTestCommande.cpp for
// the shortest), and the entry point of Commandes.h
//   int Exemple(const QStringList& arguments) {
//     TExemple commande;
//     return LancerCommandeLongue(commande, arguments);
//   }
class TEtapesCommande {
 public:
  struct TLigne {
    bool Silencieux = false;
    TProgressionTerminal::TTexte Texte;
    TRegleLigne Regle = TRegleLigne::SortieSansLecteur;
  };

  explicit TEtapesCommande(const char* commande) : Commande(commande) {}
  virtual ~TEtapesCommande() = default;
  TEtapesCommande(const TEtapesCommande&) = delete;
  TEtapesCommande& operator=(const TEtapesCommande&) = delete;

  virtual std::optional<int> Analyser(const QStringList& arguments) = 0;
  virtual TLigne Ligne() = 0;
  virtual void Preparer(TCommandeLongue& /*longue*/) {}
  virtual int Executer(TCommandeLongue& longue) = 0;
  virtual void Interrompue() {}
  virtual bool JournalArret() const { return false; }
  // What the stop line adds after its message, read once Interrompue() has
  // run: how far the run went, « (12 clés mesurées sur 50) »; none by default.
  virtual QString PrecisionArret() const { return {}; }

  const char* const Commande;  // its name, as rzq takes it: "stats"

 private:
  friend int LancerCommandeLongue(TEtapesCommande& etapes, const QStringList& arguments);
  // Held here, so that what the command's own members hold (a file, a
  // picture's temporary file) is released while the stops are still taken.
  std::optional<TCommandeLongue> Longue;
};

int LancerCommandeLongue(TEtapesCommande& etapes, const QStringList& arguments);

}  // namespace rzq::cli
