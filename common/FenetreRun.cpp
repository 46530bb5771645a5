/*
 * Takes a window through its runs: log and strip are reset at the start, and the end gives back
 * the button, settles the focus and shows the outcome. A close asked during a run is noted and
 * turned into a stop request, then carried out once the run has ended. DefinirControles must come
 * before the run methods, which use both of its pointers.
 */
#include "FenetreRun.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <utility>

#include "BoiteErreur.h"

namespace rzq {

TFenetreRun::TFenetreRun(QSize clientConception, QString titreErreurs, QWidget* parent)
    : QWidget(parent),
      Ancrages(clientConception),
      Bande(new TBandeProgression(Course.Progression(), this)),
      ClientConception(clientConception),
      TitreErreurs(std::move(titreErreurs)) {
  Bande->setObjectName(QStringLiteral("Bande"));
  connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, &Course,
          &TExecution::Arreter);
}

void TFenetreRun::Dimensionner(QPoint position) {
  PlacerDansEcran(*this, position, ClientConception + QSize(0, TBandeProgression::kHauteur));
}

void TFenetreRun::DefinirControles(QPushButton* bouton, TJournal* journal) {
  Bouton = bouton;
  Journal = journal;
}

void TFenetreRun::DemarrerRun() {
  Journal->Commencer();
  Bande->Demarrer();
}

void TFenetreRun::GriserBouton() {
  // Qt would hand the focus of a greyed button to the next control, the log.
  if (Bouton->hasFocus()) setFocus(Qt::OtherFocusReason);
  Bouton->setEnabled(false);
}

void TFenetreRun::TerminerRun(bool interrompu, const QString& erreur, double secondes) {
  // Enabled before the focus is settled below, because a disabled widget cannot take the focus.
  Bouton->setEnabled(true);
  Journal->Terminer();
  const QWidget* focus = focusWidget();
  if (focus == nullptr || focus == this || focus == Journal) Bouton->setFocus(Qt::OtherFocusReason);
  Bande->Terminer(interrompu         ? TBandeProgression::TEtat::Interrompu
                  : erreur.isEmpty() ? TBandeProgression::TEtat::Fini
                                     : TBandeProgression::TEtat::Erreur,
                  secondes);
  // Fin is emitted after the thread has been joined, so EnCours is false by now and closeEvent
  // lets this close through. The error box is skipped in that case.
  if (FermetureDemandee) {
    close();
    return;
  }
  if (!interrompu && !erreur.isEmpty()) MontrerErreur(this, TitreErreurs, erreur);
}

void TFenetreRun::closeEvent(QCloseEvent* event) {
  if (Course.EnCours()) {
    FermetureDemandee = true;
    Course.Arreter();
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TFenetreRun::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Ancrages.Ajuster(TBandeProgression::ClientControles(size()));
  Bande->setGeometry(TBandeProgression::Cadre(size()));
}

}  // namespace rzq
