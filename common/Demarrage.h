// The start of a window program, before and while its application object is
// made: its command line, answered on the terminal, and the display it needs.
// Each program's main calls these once, in this order, on the main thread.
#pragma once

#include <QApplication>
#include <memory>
#include <optional>

namespace rzq {

// What a window program says of itself on the terminal.
struct TProgrammeFenetre {
  const char* Nom;          // "RZQTester"
  const char* Description;  // one sentence, French
  const char* Commande;     // the same job without a window: "rzq selftest"
};

// Reads the command line before any display is needed: --help (-h) and
// --version are answered on standard output (status 0); Qt's own options
// (-platform, -display, -style…) are let through for the application object;
// any other option or argument is refused in French on standard error (status
// 2). Returns the status to end with, or nullopt when the window is to open.
std::optional<int> LireLigneDeCommande(int argc, char** argv, const TProgrammeFenetre& programme);

// Makes the application object. When Qt can open no display (no platform
// plugin starts: no DISPLAY nor WAYLAND_DISPLAY, or no server behind them),
// says so in French on standard error and ends the process with status 2,
// where Qt would abort with its English message. Qt's choice of platform
// (QT_QPA_PLATFORM, -platform) is kept; its messages while it starts are
// passed on once it has started.
std::unique_ptr<QApplication> CreerApplication(int& argc, char** argv,
                                               const TProgrammeFenetre& programme);

}  // namespace rzq
