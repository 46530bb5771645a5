#include "DialogueFichier.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdint>

#include "Mesures.h"

namespace {

// The columns of Qt's file list.
enum TColonne { kNom = 0, kTaille = 1, kType = 2, kDate = 3 };

}  // namespace

QVariant TListeFichiersFrancais::data(const QModelIndex& index, int role) const {
  const auto* fichiers = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || fichiers == nullptr || index.column() == kNom)
    return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  const bool dossier = fichiers->isDir(source);
  switch (index.column()) {
    case kTaille:
      // In the units of the progress strip, rzq and the README (ko, Mo, Go).
      return dossier ? QString()
                     : QString::fromStdString(rzq::FormaterVolume(static_cast<std::uint64_t>(
                           std::max<qint64>(fichiers->size(source), 0))));
    case kType: {
      if (dossier) return QStringLiteral("Dossier");
      // The descriptions of the system's types, in French (they follow the
      // default locale).
      const QMimeType type = QMimeDatabase().mimeTypeForFile(fichiers->fileInfo(source));
      return type.comment().isEmpty() ? type.name() : type.comment();
    }
    case kDate:
      return Francais.toString(fichiers->lastModified(source), QLocale::ShortFormat);
    default:
      return QIdentityProxyModel::data(index, role);
  }
}

void PreparerDialogueFichier(QFileDialog& dialogue, const QString& dossier, const QString& nom) {
  dialogue.setOption(QFileDialog::DontUseNativeDialog);
  dialogue.setFileMode(QFileDialog::ExistingFile);
  dialogue.setViewMode(QFileDialog::Detail);
  dialogue.setProxyModel(new TListeFichiersFrancais(&dialogue));
  dialogue.setDirectory(dossier);
  if (!nom.isEmpty() && !QFileInfo(nom).isDir()) dialogue.selectFile(nom);

  auto* liste = dialogue.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (liste == nullptr) return;  // another Qt: its own columns
  // Each column as wide as its heading, or its widest French figure; the
  // names as wide as 24 characters, where Qt gives them 26 w.
  const QLocale francais(QLocale::French, QLocale::France);
  const QFontMetrics mesure = liste->fontMetrics();
  const int marge = 2 * mesure.averageCharWidth();
  const int exemples[] = {
      24 * mesure.averageCharWidth(),
      std::max(
          mesure.horizontalAdvance(QString::fromStdString(rzq::FormaterVolume(999))),
          mesure.horizontalAdvance(QString::fromStdString(rzq::FormaterVolume(999'900'000'000)))),
      mesure.horizontalAdvance(QStringLiteral("document texte brut")),
      mesure.horizontalAdvance(
          francais.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)), QLocale::ShortFormat)),
  };
  QHeaderView* entete = liste->header();
  int somme = 0;
  for (int colonne = 0; colonne < entete->count(); ++colonne) {
    const int largeur =
        std::max(entete->sectionSizeHint(colonne), colonne < 4 ? exemples[colonne] + marge : 0);
    entete->resizeSection(colonne, largeur);
    somme += largeur;
  }
  // Once the dialog is shown at its size: as wide as its columns need, within
  // the screen.
  QTimer::singleShot(0, &dialogue, [&dialogue, liste, somme] {
    const int manque = somme + liste->verticalScrollBar()->sizeHint().width() +
                       2 * liste->frameWidth() - liste->width();
    if (manque <= 0) return;
    int largeur = dialogue.width() + manque;
    if (const QScreen* ecran = dialogue.screen())
      largeur = std::min(largeur, ecran->availableGeometry().width());
    dialogue.resize(largeur, dialogue.height());
  });
}
