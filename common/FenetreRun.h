// TFenetreRun: what each program window is around its own controls.
//
// It owns the run's thread (Course: one run at a time, the window answering
// meanwhile), the progress strip below the designed client area, and the
// anchors that lay the controls out. It handles what both windows do alike:
// the size from the designed client area plus the strip, the layout on
// resize, a close during a run (the run is stopped; the window closes once
// the run has ended), and the end of a run (the button back, the strip's
// summary, the error box unless the user stopped it), and Esc, which stops the
// run.
//
// A window derives from it, places its controls through Ancrages, connects
// Course's Fin to TerminerRun, and stops Course in its own destructor before
// its members go (the run may use them). User-interface thread only.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "BandeProgression.h"
#include "Execution.h"
#include "Fenetre.h"

class QPushButton;

namespace rzq {

class TFenetreRun : public QWidget {
 protected:
  // titreErreurs: the caption of the error box.
  TFenetreRun(QSize clientConception, QString titreErreurs, QWidget* parent);

  // Sets the minimum and current size: the designed client area and the strip.
  void Dimensionner();
  // A run has ended: bouton enabled, the strip's summary, then the window
  // closes if a close was asked during the run, or the error is shown.
  void TerminerRun(QPushButton* bouton, bool interrompu, const QString& erreur, double secondes);

  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  TExecution Course;  // first: the strip reads its progression
  TAncrages Ancrages;
  TBandeProgression* Bande;

 private:
  QSize ClientConception;
  QString TitreErreurs;
  bool FermetureDemandee = false;
};

}  // namespace rzq
