// The browse dialog of the file-name box: Qt's own file-open dialog (the same
// on every desktop), in French whatever the system's locale. Qt's file list
// writes sizes and dates through the system's locale and names folders with a
// text its French translation lacks; here its size, type and date columns are
// written in French (sizes in the progress strip's units, octets, ko, Mo, Go,
// from Mesures.h; dates as 17/12/2026 10:30; « Dossier »), each column is
// wide enough for its French heading and
// figures, and the dialog wide enough for its columns. Called by
// TBoiteNomFichier, on the user-interface thread.
#pragma once

#include <QIdentityProxyModel>
#include <QLocale>

class QFileDialog;

// The dialog's file list with its size, type and date columns in French.
class TListeFichiersFrancais : public QIdentityProxyModel {
  Q_OBJECT

 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QLocale Francais{QLocale::French, QLocale::France};
};

// Sets up the dialog to open in dossier with nom (a path, or empty) chosen.
void PreparerDialogueFichier(QFileDialog& dialogue, const QString& dossier, const QString& nom);
