// The start of a window program, before and while its application object is
// made: its command line, answered on the terminal, and the display it needs.
// Each program's main calls ExecuterFenetre, which calls the others once, in
// this order, on the main thread.
#pragma once

#include <QApplication>
#include <QString>
#include <memory>
#include <optional>

#include "Fenetre.h"
#include "RZQTools.h"

namespace rzq {

// What a window program says of itself on the terminal.
struct TProgrammeFenetre {
  const char* Nom;          // "RZQTester"
  const char* Description;  // one sentence, French
  const char* Commande;     // the same job without a window: "rzq selftest"
  const char* Icone;        // the window's icon in the resources: ":/icones/rzqtester.svg"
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

// A window program's whole run once its process is protected: the command
// line, the process-wide generator (created and seeded first, as the core's
// start-up asks), the application, the stream form's check, then the window
// until it closes. globale points at the window while it lives. Returns the
// exit status.
template <class TFenetre>
int ExecuterFenetre(int argc, char** argv, const TProgrammeFenetre& programme, TFenetre*& globale) {
  if (const auto fin = LireLigneDeCommande(argc, argv, programme)) return *fin;
  GenerateurCommun();
  const auto application = CreerApplication(argc, argv, programme);
  const QString nom = QString::fromUtf8(programme.Nom);
  PreparerApplication(*application, nom, QString::fromUtf8(programme.Icone));
  if (!FormeNoyauAcceptee(nom)) return 2;
  const auto fenetre = std::make_unique<TFenetre>();
  globale = fenetre.get();
  fenetre->show();
  const int statut = QApplication::exec();
  globale = nullptr;
  return statut;
}

}  // namespace rzq
