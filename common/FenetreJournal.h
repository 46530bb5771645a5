// TJournal: a window's log box, the record of its last run.
//
// The program appends its lines with Ajouter; the user may read, select and
// copy them at any time (Ctrl+A, Ctrl+C, the box's menu). During a run the box
// takes no input at all; the keys still move the view (Ctrl+Home, Ctrl+End,
// the page keys). Between runs it stays editable, but only after the
// program's last line: text typed at the end of that line starts a line of its
// own, an edit that would reach into the program's lines is taken back, and
// undo holds only the user's own edits. A selection dragged out of the box is
// copied, never moved. The view follows the last line unless the user has
// scrolled away from the end, and follows again once back there; a window made
// shorter or taller changes nothing to that.
//
// Owned by its window; user-interface thread only.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace rzq {

class TJournal : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TJournal(QWidget* parent = nullptr);

  // A run starts: the box is emptied and takes no input until Terminer.
  void Commencer();
  // The run has ended: the user may add text after the program's lines.
  void Terminer();
  // The program's own line, appended as the new last line.
  void Ajouter(const QString& ligne);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;     // starts a drag
  void mouseReleaseEvent(QMouseEvent* event) override;  // middle-click paste
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Runs an edit of the user's, then takes it back if it reached the
  // program's lines.
  template <typename TEdition>
  void Garder(TEdition&& edition);
  // The program's lines are whole, and the user's text starts on a line of its
  // own.
  bool Intact() const;
  // Text typed at the end of the program's last line goes on a new line.
  void OuvrirLigneUtilisateur(bool saisie);

  QString Programme;   // the program's lines, joined by '\n'
  bool Suivre = true;  // the view is at the end, and stays there
};

}  // namespace rzq
