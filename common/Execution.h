// TExecution: one run of a window at a time, on a thread of its own, so that
// the window repaints and answers the user while the run works.
//
// The window starts a run with Lancer; the run's code, on the working thread,
// hands everything that touches the window to SurInterface (log lines, the
// button's state), and the user-interface thread performs those actions in the
// order they were handed. Once the run has returned and its last action has
// been performed, Fin is emitted on the user-interface thread with how it
// ended. The progression is the run's progress and stop: the window reads it,
// and Arreter (Esc, closing the window) asks the run to stop.
//
// Owned by the window; Lancer, EnCours and the destructor on the
// user-interface thread only. The destructor stops a run that still works and
// waits for it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "RZQFilSecret.h"
#include "RZQProgression.h"

namespace rzq {

class TExecution : public QObject {
  Q_OBJECT

 public:
  explicit TExecution(QObject* parent = nullptr);
  ~TExecution() override;

  // Starts travail on a new thread, with the stop request cleared, unless a
  // run works already (then returns false and starts nothing).
  bool Lancer(std::function<void()> travail);
  // A run has started and its Fin has not been emitted yet.
  bool EnCours() const { return Travailleur.joinable(); }
  // Any thread: asks the run to stop (it ends through its clean-up).
  void Arreter() noexcept { Suivi.Arreter(); }
  // Stops a run that works and waits for its thread, for the window's
  // destruction: Fin is not emitted for that run.
  void ArreterEtAttendre();

  TProgression& Progression() { return Suivi; }
  const TProgression& Progression() const { return Suivi; }

  // Working thread: the action runs on the user-interface thread, after the
  // actions handed before it.
  void SurInterface(std::function<void()> action);

 signals:
  // How the run ended: stopped at the user's request, or with an error's
  // message (empty when it ended normally), and its duration in seconds.
  void Fin(bool interrompu, const QString& erreur, double secondes);

 private:
  TProgression Suivi;
  TFilSecret Travailleur;  // its stack a secret region: the run handles the key
  unsigned Numero = 0;     // of the current run, user-interface thread only
};

}  // namespace rzq
