#include "FenetreJournal.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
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

TJournal::TJournal(QWidget* parent) : QPlainTextEdit(parent) {
  // Only the user moves the view away from the end (or back to it): when the
  // range changes, because lines come or the box is resized, a view that was
  // at the end is put back there.
  QScrollBar* barre = verticalScrollBar();
  connect(barre, &QScrollBar::valueChanged, this,
          [this, barre](int valeur) { Suivre = valeur == barre->maximum(); });
  connect(barre, &QScrollBar::rangeChanged, this, [this, barre](int, int maximum) {
    if (Suivre) barre->setValue(maximum);
  });
}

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
  if (isReadOnly()) {
    // During a run the box has no cursor for Ctrl+Home and Ctrl+End to
    // move: they move the view to the first or the last line, as Home and
    // End do (and at the last line the view follows again).
    const bool debut = event->matches(QKeySequence::MoveToStartOfDocument);
    if (debut || event->matches(QKeySequence::MoveToEndOfDocument)) {
      verticalScrollBar()->triggerAction(debut ? QAbstractSlider::SliderToMinimum
                                               : QAbstractSlider::SliderToMaximum);
      event->accept();
      return;
    }
  } else {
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

void TJournal::mouseMoveEvent(QMouseEvent* event) {
  // The drag of a selection starts here. Qt offers a move when the box is
  // editable, and a target that takes it removes the text from the box: the
  // drag is made on a box that is, for that while, not editable, so that it
  // offers a copy only.
  if (!(event->buttons() & Qt::LeftButton) || !textCursor().hasSelection()) {
    QPlainTextEdit::mouseMoveEvent(event);
    return;
  }
  const Qt::TextInteractionFlags drapeaux = textInteractionFlags();
  setTextInteractionFlags(drapeaux & ~Qt::TextEditable);
  QPlainTextEdit::mouseMoveEvent(event);
  setTextInteractionFlags(drapeaux);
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
