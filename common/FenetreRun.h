// TFenetreRun: what each program window is around its own controls.
//
// It owns the run's thread (Course: one run at a time, the window answering
// meanwhile), the progress strip below the designed client area, and the
// anchors that lay the controls out. It handles what both windows do alike:
// the size from the designed client area plus the strip, the layout on
// resize, the start of a run (the log emptied and closed to input, the
// strip), the button greyed (the focus waits on the window rather than going
// to the next control), a close during a run (the run is stopped; the window
// closes once the run has ended), the end of a run (the button back with the
// focus, the log open again, the strip's last state, the error box unless the
// user stopped it), and Esc, which stops the run.
//
// A window derives from it, places its controls through Ancrages, names its
// button and log with DefinirControles, connects Course's Fin to TerminerRun,
// and stops Course in its own destructor before its members go (the run may
// use them). User-interface thread only.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include "BandeProgression.h"
#include "Execution.h"
#include "Fenetre.h"
#include "FenetreJournal.h"

class QPushButton;

namespace rzq {

class TFenetreRun : public QWidget {
 protected:
  // titreErreurs: the caption of the error box.
  TFenetreRun(QSize clientConception, QString titreErreurs, QWidget* parent);

  // Sets the window's size (the designed client area and the strip) and its
  // place, its frame at position, within the screen's available area
  // (PlacerDansEcran).
  void Dimensionner(QPoint position);
  // The button that starts a run and the log that records it.
  void DefinirControles(QPushButton* bouton, TJournal* journal);
  // A run starts: the log is emptied and takes no input, the strip follows.
  void DemarrerRun();
  // Greys the button; if it had the focus, the window keeps it meanwhile.
  void GriserBouton();
  // A run has ended: the button enabled (with the focus, unless the user
  // gave it to another control), the log open again, the strip's last state,
  // then the window closes if a close was asked during the run, or the error
  // is shown.
  void TerminerRun(bool interrompu, const QString& erreur, double secondes);

  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  TExecution Course;  // first: the strip reads its progression
  TAncrages Ancrages;
  TBandeProgression* Bande;

 private:
  QSize ClientConception;
  QString TitreErreurs;
  QPushButton* Bouton = nullptr;
  TJournal* Journal = nullptr;
  bool FermetureDemandee = false;
};

}  // namespace rzq
