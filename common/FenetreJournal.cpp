#include "FenetreJournal.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

namespace rzq {

namespace {

// The line as toPlainText gives it back once it is in the box.
QString CommeAffiche(QString ligne) {
  for (QChar& c : ligne) {
    if (c == QChar::Nbsp) {
      c = QLatin1Char(' ');
    } else if (c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
               c == QChar::LineSeparator) {
      c = QLatin1Char('\n');
    }
  }
  return ligne;
}

bool EstSaisie(const QKeyEvent* event) {
  return (!event->text().isEmpty() && event->text().at(0).isPrint()) ||
         event->matches(QKeySequence::Paste);
}

bool EstEntree(const QKeyEvent* event) {
  return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

TJournal::TJournal(QWidget* parent) : QPlainTextEdit(parent) {}

void TJournal::Commencer() {
  document()->setUndoRedoEnabled(false);  // also forgets what the user did
  clear();
  setReadOnly(true);
  Programme.clear();
}

void TJournal::Terminer() {
  setReadOnly(false);
  document()->setUndoRedoEnabled(true);  // from an empty history
}

void TJournal::Ajouter(const QString& ligne) {
  // Follows the last line only if the view was at the end.
  appendPlainText(ligne);
  if (!Programme.isEmpty()) Programme += QLatin1Char('\n');
  Programme += CommeAffiche(ligne);
}

bool TJournal::Intact() const {
  if (Programme.isEmpty()) return true;
  const QString texte = toPlainText();
  return texte.startsWith(Programme) &&
         (texte.size() == Programme.size() || texte.at(Programme.size()) == QLatin1Char('\n'));
}

template <typename TEdition>
void TJournal::Garder(TEdition&& edition) {
  edition();
  // The history holds only the user's edits, so taking them back cannot
  // touch the program's lines.
  while (!Intact() && document()->isUndoAvailable()) undo();
}

void TJournal::OuvrirLigneUtilisateur(bool saisie) {
  QTextCursor curseur = textCursor();
  if (!saisie || Programme.isEmpty() || curseur.hasSelection() ||
      curseur.position() != Programme.size())
    return;
  curseur.insertText(QStringLiteral("\n"));
  setTextCursor(curseur);
}

void TJournal::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly()) {
    const int avant = textCursor().position();
    OuvrirLigneUtilisateur(EstSaisie(event) || EstEntree(event));
    if (EstEntree(event) && textCursor().position() != avant) {
      event->accept();  // the new line is what Enter asked for
      return;
    }
  }
  Garder([&] { QPlainTextEdit::keyPressEvent(event); });
}

void TJournal::inputMethodEvent(QInputMethodEvent* event) {
  if (!isReadOnly()) OuvrirLigneUtilisateur(!event->commitString().isEmpty());
  Garder([&] { QPlainTextEdit::inputMethodEvent(event); });
}

void TJournal::mouseReleaseEvent(QMouseEvent* event) {
  Garder([&] { QPlainTextEdit::mouseReleaseEvent(event); });
}

void TJournal::dropEvent(QDropEvent* event) {
  Garder([&] { QPlainTextEdit::dropEvent(event); });
}

void TJournal::contextMenuEvent(QContextMenuEvent* event) {
  // The menu runs here rather than on its own, so that its edits are checked.
  const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  Garder([&] { menu->exec(event->globalPos()); });
}

}  // namespace rzq
