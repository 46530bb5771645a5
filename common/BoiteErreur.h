// The error box of both windows: the critical icon, the program's icon on its
// title bar, and a width that shows its whole title and its text. Qt sizes a
// message box from its own font only, so a window manager's larger bold title
// between its icon and its buttons comes out cut, and a text a little wider
// than half the screen leaves its last word alone on a line. Here the box is
// at least as wide as such a title bar needs, and its text stands on one
// line when that fits in two thirds of the screen, else in lines of even
// length. User-interface thread only.
#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

namespace rzq {

// The box, set up but not shown; parent nullptr: a box of the application's
// own, with the application's icon.
std::unique_ptr<QMessageBox> BoiteErreur(QWidget* parent, const QString& titre,
                                         const QString& texte);
// Shows that box and waits until the user closes it.
void MontrerErreur(QWidget* parent, const QString& titre, const QString& texte);

// The width a window manager's title bar needs for titre: the title in bold
// in the application's font, with room for the window's icon and three
// buttons.
int LargeurBarreTitre(const QString& titre);

}  // namespace rzq
