// TBoiteNomFichier: a one-line file-name box with a browse button at its right
// end that opens the system's file-open dialog. The window sets the dialog's
// initial folder; everything else of the dialog keeps Qt's defaults.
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
  // otherwise the text without surrounding blanks and double quotes.
  QString FileName() const;
  QString Texte() const;
  void DefinirTexte(const QString& texte);

  // Folder the browse dialog opens in.
  QString InitialDir() const { return DossierInitial; }
  void DefinirInitialDir(const QString& dossier) { DossierInitial = dossier; }

  QLineEdit* Edition() const { return LigneEdition; }
  QToolButton* BoutonParcourir() const { return Bouton; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Parcourir();

  QLineEdit* LigneEdition;
  QToolButton* Bouton;
  QString DossierInitial;
};
