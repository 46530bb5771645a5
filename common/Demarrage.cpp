/*
 * Answers a window program's command line on the terminal, then builds its QApplication while
 * watching for a display that can't be opened. Arguments are read once, left to right, and the
 * first that settles the matter gives the exit status. While QApplication is constructed, a
 * temporary message handler reaches the start's state through a file-wide pointer, keeps ordinary
 * messages and turns a fatal one into a French explanation with exit status 2. The pointer must be
 * set before the handler is installed and cleared only after the former handler is back.
 */
#include "Demarrage.h"

#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "RZQVersion.h"
#include "RaisonSysteme.h"
#include "TexteOctets.h"

namespace rzq {

namespace {

// Writes the whole text on descripteur; the errno of the failure, 0 when none.
int EcrireTout(int descripteur, const std::string& texte) {
  // A write may take only part of the text: if 10 bytes of 30 go out, the next turn starts at
  // offset 10. An interrupted write (EINTR) matches no branch, so the same offset is tried again.
  for (std::size_t fait = 0; fait < texte.size();) {
    const ssize_t n = ::write(descripteur, texte.data() + fait, texte.size() - fait);
    if (n > 0) {
      fait += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return errno;
    } else if (n == 0) {
      // A zero result sets no errno and would make the loop spin for ever, so it counts as an
      // input/output error.
      return EIO;
    }
  }
  return 0;
}

// The text on standard output, or the reason it could not go there on
// standard error: the status to end with.
int Repondre(const TProgrammeFenetre& programme, const std::string& texte) {
  const int erreur = EcrireTout(STDOUT_FILENO, texte);
  if (erreur == 0) return 0;
  // The result of this second write is ignored, as there is no other stream to report it on; the
  // status is 2 either way.
  EcrireTout(STDERR_FILENO,
             std::string(programme.Nom) +
                 " : Écriture impossible sur la sortie standard : " + RaisonSysteme(erreur) + "\n");
  return 2;
}

// Gives status 2 even if the message can't be written, so the caller can return the result
// directly.
int Refuser(const TProgrammeFenetre& programme, const std::string& raison) {
  const std::string nom = programme.Nom;
  EcrireTout(STDERR_FILENO, nom + " : " + raison + "\n(" + nom + " --help pour l'aide)\n");
  return 2;
}

// Qt's options, without the dash (Qt takes them with one or two): those that
// take the next argument as their value, and those that stand alone.
constexpr std::string_view kOptionsQtAvecValeur[] = {"platform",      "platformpluginpath",
                                                     "platformtheme", "plugin",
                                                     "qmljsdebugger", "qwindowgeometry",
                                                     "qwindowicon",   "qwindowtitle",
                                                     "display",       "geometry",
                                                     "title",         "name",
                                                     "visual",        "session",
                                                     "style",         "stylesheet"};
// Those that Qt also takes as -option=value.
constexpr std::string_view kOptionsQtAvecEgal[] = {"style", "stylesheet", "qmljsdebugger"};
constexpr std::string_view kOptionsQtSeules[] = {"reverse", "widgetcount", "nograb", "dograb",
                                                 "sync"};

// N is deduced from the array, so a list can grow without a count to update. The match is on the
// whole word and case-sensitive: "styles" isn't "style".
template <std::size_t N>
bool Parmi(std::string_view mot, const std::string_view (&liste)[N]) {
  for (const std::string_view m : liste)
    if (m == mot) return true;
  return false;
}

std::string Aide(const TProgrammeFenetre& programme) {
  const std::string nom = programme.Nom;
  return "Usage : " + nom + " [options]\n" + programme.Description +
         "\n\nOptions :\n"
         "  -h, --help     Affiche cette aide.\n"
         "  --version      Affiche la version.\n"
         "Les options de Qt (-platform, -display, -style…) sont acceptées.\n\n"
         "La fenêtre a besoin d'un affichage (DISPLAY ou WAYLAND_DISPLAY) ; sans affichage, " +
         programme.Commande + " fait le même travail dans un terminal.\n";
}

// The revision's parentheses appear only when there is a revision to show.
std::string Version(const TProgrammeFenetre& programme) {
  const std::string revision = RZQ_REVISION;
  return std::string(programme.Nom) + " " + RZQ_VERSION +
         (revision.empty() ? "" : " (révision " + revision + ")") + "\n";
}

// The messages Qt gives while its application object is made, held until it
// has started.
struct TMessageRetenu {
  // The texts are owned copies because the pointers in Qt's message context need not outlive the
  // handler's call.
  QtMsgType Type;
  std::string Fichier, Fonction, Categorie;
  int Ligne;
  QString Texte;
};

// The start under way, for the message handler.
struct TDemarrage {
  // A reference is enough: the structure lives on CreerApplication's stack, within the lifetime of
  // its parameter.
  const TProgrammeFenetre& Programme;
  std::string Plateforme;
  std::vector<TMessageRetenu> Retenus;
};
// Qt's handler is a plain function with no user argument, so it finds its state here. Null except
// while CreerApplication constructs the application.
TDemarrage* DemarrageEnCours = nullptr;

// An unset variable and one set to nothing both come back empty, so callers treat them alike.
std::string Variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  return valeur == nullptr ? std::string() : std::string(valeur);
}

// The platform asked for, as Qt reads it: the last -platform of the command
// line, else QT_QPA_PLATFORM; empty for Qt's own choice.
std::string PlateformeDemandee(int argc, char** argv) {
  std::string plateforme = Variable("QT_QPA_PLATFORM");
  // The bound i + 1 < argc guarantees that a value follows; a later option replaces an earlier
  // one, so "-platform xcb -platform offscreen" gives "offscreen".
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-platform" || argument == "--platform") plateforme = argv[++i];
  }
  return plateforme;
}

std::string RaisonSansAffichage(const std::string& plateforme) {
  const std::string x11 = Variable("DISPLAY");
  const std::string wayland = Variable("WAYLAND_DISPLAY");
  // rfind with position 0 tests the prefix only, so "wayland-egl" counts as wayland. Any other
  // named platform doesn't depend on the two display variables, and the reason names the platform
  // instead.
  const bool bureau =
      plateforme.empty() || plateforme.rfind("xcb", 0) == 0 || plateforme.rfind("wayland", 0) == 0;
  if (!bureau) {
    return "la plateforme de Qt « " + TexteAffichable(plateforme) + " » n'a pu s'ouvrir";
  }
  if (x11.empty() && wayland.empty()) return "DISPLAY et WAYLAND_DISPLAY ne sont pas définis";
  // Built piece by piece so that only the variables that are set are named; with both, it reads "…
  // à DISPLAY « :0 » ni à WAYLAND_DISPLAY « wayland-0 »".
  std::string raison = "aucun serveur ne répond";
  if (!x11.empty()) raison += " à DISPLAY « " + TexteAffichable(x11) + " »";
  if (!x11.empty() && !wayland.empty()) raison += " ni";
  if (!wayland.empty()) raison += " à WAYLAND_DISPLAY « " + TexteAffichable(wayland) + " »";
  return raison;
}

void RetenirMessage(QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
  if (type == QtFatalMsg) {
    // Qt could start no platform: it would abort once this returns.
    const TProgrammeFenetre& programme = DemarrageEnCours->Programme;
    // The message goes out through write, and _exit then ends the process without running
    // destructors or exit handlers, since QApplication is still half constructed.
    EcrireTout(STDERR_FILENO, std::string(programme.Nom) + " : Aucun affichage joignable : " +
                                  RaisonSansAffichage(DemarrageEnCours->Plateforme) + ". Lancez " +
                                  programme.Nom + " dans une session graphique, ou " +
                                  programme.Commande + " dans un terminal.\n");
    ::_exit(2);
  }
  // Building a std::string from a null pointer is undefined, so null becomes empty here;
  // CreerApplication turns empty back into null.
  const auto copie = [](const char* s) { return s == nullptr ? std::string() : std::string(s); };
  DemarrageEnCours->Retenus.push_back({type, copie(contexte.file), copie(contexte.function),
                                       copie(contexte.category), contexte.line, texte});
}

}  // namespace

std::optional<int> LireLigneDeCommande(int argc, char** argv, const TProgrammeFenetre& programme) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Answered as soon as it is met: "--help --foo" prints the help, while "--foo --help" is
    // refused at "--foo".
    if (argument == "--help" || argument == "-h") return Repondre(programme, Aide(programme));
    if (argument == "--version") return Repondre(programme, Version(programme));
    std::string_view mot = argument;
    if (mot.size() > 1 && mot[0] == '-') {
      // One or two dashes are dropped, so "-style" and "--style" compare alike. A bare "--" loses
      // one dash only and is refused as an unknown option; a lone "-" never gets here and is an
      // unexpected argument.
      mot.remove_prefix(mot.size() > 2 && mot[1] == '-' ? 2 : 1);
      // "-style=fusion" passes here, but "-platform=xcb" doesn't: it is then looked up whole,
      // "=xcb" included, and refused.
      if (const std::size_t egal = mot.find('=');
          egal != std::string_view::npos && Parmi(mot.substr(0, egal), kOptionsQtAvecEgal)) {
        continue;
      }
      if (Parmi(mot, kOptionsQtAvecValeur)) {
        if (i + 1 >= argc) {
          return Refuser(programme, "l'option « " + TexteAffichable(std::string(argument)) +
                                        " » attend une valeur");
        }
        // Skips the value so that it isn't read as an option: in "-title --help", "--help" is the
        // title.
        ++i;
        continue;
      }
      if (Parmi(mot, kOptionsQtSeules)) continue;
      return Refuser(programme,
                     "option inconnue « " + TexteAffichable(std::string(argument)) + " »");
    }
    return Refuser(programme,
                   "argument inattendu « " + TexteAffichable(std::string(argument)) + " »");
  }
  return std::nullopt;
}

std::unique_ptr<QApplication> CreerApplication(int& argc, char** argv,
                                               const TProgrammeFenetre& programme) {
  // The platform is read before QApplication exists, because its constructor removes the options
  // it recognises from argc and argv.
  TDemarrage demarrage{programme, PlateformeDemandee(argc, argv), {}};
  DemarrageEnCours = &demarrage;
  const QtMessageHandler precedent = qInstallMessageHandler(RetenirMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  // The former handler must be back before the replay below, or the messages would be held again
  // instead of shown.
  qInstallMessageHandler(precedent);
  DemarrageEnCours = nullptr;
  for (const TMessageRetenu& m : demarrage.Retenus) {
    const QMessageLogContext contexte(m.Fichier.empty() ? nullptr : m.Fichier.c_str(), m.Ligne,
                                      m.Fonction.empty() ? nullptr : m.Fonction.c_str(),
                                      m.Categorie.empty() ? nullptr : m.Categorie.c_str());
    // Goes through the handler now in place, in the order of arrival. The context only points into
    // m's strings, which outlive the call.
    qt_message_output(m.Type, contexte, m.Texte);
  }
  return application;
}

}  // namespace rzq
