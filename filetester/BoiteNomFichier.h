// TBoiteNomFichier: a one-line file-name box with a browse button at its right
// end that opens the system's file-open dialog. The button takes the focus
// after the box; Alt+Down or F4 in the box opens the dialog too, and Enter in
// the box emits Valider. The dialog (DialogueFichier.h) opens in the folder of
// the path in the box, with the file it names chosen, else in the last folder
// picked in it, else in the initial folder the window sets.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

class TBoiteNomFichier : public QWidget {
  Q_OBJECT

 public:
  explicit TBoiteNomFichier(QWidget* parent = nullptr);

  // The file name the box holds: its text when that names an existing file,
  // otherwise the text without surrounding blanks and double quotes; in both,
  // a leading « ~ » or « ~/ » is the home folder, as in a shell.
  QString FileName() const;
  QString Texte() const;
  void DefinirTexte(const QString& texte);

  // Folder the browse dialog opens in when the box names none; a folder
  // picked in the dialog takes its place.
  QString InitialDir() const { return DossierInitial; }
  void DefinirInitialDir(const QString& dossier) { DossierInitial = dossier; }
  // The folder the browse dialog opens in now.
  QString DossierDialogue() const;

  QLineEdit* Edition() const { return LigneEdition; }
  QToolButton* BoutonParcourir() const { return Bouton; }

 signals:
  // Enter was pressed in the box.
  void Valider();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Parcourir();

  QLineEdit* LigneEdition;
  QToolButton* Bouton;
  QString DossierInitial;
};
