#include "ProgressionTerminal.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "Mesures.h"

namespace rzq::cli {

namespace {

// The erasing of the line: back to its start, where the cursor rests between
// two drawings, then everything from there to the end of the screen, which is
// also what a resize that rewrapped the line made of it.
constexpr char kEffacer[] = "\r\x1b[J";

// True while a line may be on the screen: read by the signal handlers.
std::atomic<bool> gLigneMontree{false};
std::atomic<unsigned> gReprises{0};  // SIGCONT received
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

void EffacerEnUrgence() noexcept {
  if (gLigneMontree.load(std::memory_order_relaxed)) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kEffacer, sizeof kEffacer - 1);
  }
}

// Standard output goes to a pipe or a socket: its reader may be a pager that
// holds the terminal, or a program that may leave early.
bool SortieVersUnLecteur() {
  struct stat etat {};
  return ::fstat(STDOUT_FILENO, &etat) == 0 && (S_ISFIFO(etat.st_mode) || S_ISSOCK(etat.st_mode));
}

// SIGTSTP (Ctrl-Z) and SIGQUIT: the line goes, then the signal does what it
// does by default (stops, or ends with a core); a stopped process that goes
// on finds this handler again, and the line comes back at the next tick.
extern "C" void QuitterLaLigne(int signal) {
  const int erreur = errno;
  EffacerEnUrgence();
  struct sigaction defaut {};
  defaut.sa_handler = SIG_DFL;
  sigemptyset(&defaut.sa_mask);
  struct sigaction ici {};
  ::sigaction(signal, &defaut, &ici);
  sigset_t seul;
  sigemptyset(&seul);
  sigaddset(&seul, signal);
  ::raise(signal);
  ::pthread_sigmask(SIG_UNBLOCK, &seul, nullptr);  // taken here: stops or ends
  ::pthread_sigmask(SIG_BLOCK, &seul, nullptr);
  ::sigaction(signal, &ici, nullptr);
  errno = erreur;
}

extern "C" void CompterReprise(int) {
  gReprises.fetch_add(1, std::memory_order_relaxed);
}

// A signal that the process was started with ignored stays ignored.
void Installer(int signal, void (*gestionnaire)(int), struct sigaction& ancien) {
  ::sigaction(signal, nullptr, &ancien);
  if (ancien.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = gestionnaire;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

// Columns of the terminal on standard error (80 when it does not say).
std::size_t Largeur() {
  winsize taille{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &taille) == 0 && taille.ws_col > 0) return taille.ws_col;
  return 80;
}

// Cuts texte to at most n characters (UTF-8 sequences kept whole); returns the
// number of characters kept.
std::size_t Couper(std::string& texte, std::size_t n) {
  std::size_t caracteres = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if ((static_cast<unsigned char>(texte[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (caracteres == n) {
      texte.resize(i);
      return caracteres;
    }
    ++caracteres;
  }
  return caracteres;
}

// A stdio stream whose writes go through ecrire; line-buffered, so that a
// line written in pieces reaches it whole.
std::FILE* Enrober(void* cookie, cookie_write_function_t* ecrire) {
  cookie_io_functions_t fonctions{};
  fonctions.write = ecrire;
  std::FILE* flux = ::fopencookie(cookie, "w", fonctions);
  if (flux != nullptr) std::setvbuf(flux, nullptr, _IOLBF, 64 * 1024);
  return flux;
}

}  // namespace

TProgressionTerminal::TProgressionTerminal(TProgression& progression, bool silencieux, TTexte texte,
                                           TRegleLigne regle)
    : Progression(progression), Texte(std::move(texte)) {
  if (silencieux || !LigneVisible(regle)) return;
  if (!Texte) {
    Texte = [](const TProgression& p) {
      return FormaterAvancement(p.Part(), p.UnitesFaites(), p.Secondes());
    };
  }
  std::FILE* erreurs = Enrober(this, &EcrireErreurs);
  if (erreurs == nullptr) return;  // no wrapper: no line, rather than a garbled one
  Erreurs_ = erreurs;
  if (::isatty(STDOUT_FILENO) == 1) {
    if (std::FILE* sortie = Enrober(this, &EcrireSortie)) Sortie_ = sortie;
  }
  Actif_ = true;
  Installer(SIGTSTP, QuitterLaLigne, AncienTstp);
  Installer(SIGQUIT, QuitterLaLigne, AncienQuit);
  Installer(SIGCONT, CompterReprise, AncienCont);
  // The thread starts with the signals that this program handles held back
  // (it inherits the mask), so that they always reach the command's own
  // thread.
  sigset_t arrets;
  sigset_t avant;
  sigemptyset(&arrets);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGQUIT, SIGCONT}) {
    sigaddset(&arrets, signal);
  }
  ::pthread_sigmask(SIG_BLOCK, &arrets, &avant);
  Dessinateur = std::jthread([this](std::stop_token arret) { Boucle(arret); });
  ::pthread_sigmask(SIG_SETMASK, &avant, nullptr);
}

bool TProgressionTerminal::LigneVisible(TRegleLigne regle) {
  if (::isatty(STDERR_FILENO) != 1) return false;
  if (regle == TRegleLigne::SortieSansLecteur && SortieVersUnLecteur()) return false;
  const char* terminal = std::getenv("TERM");
  return terminal == nullptr || std::strcmp(terminal, "dumb") != 0;
}

void TProgressionTerminal::EffacerDepuisUnSignal() noexcept {
  EffacerEnUrgence();
}

TProgressionTerminal::~TProgressionTerminal() {
  Terminer();
  if (Actif_) {
    ::sigaction(SIGTSTP, &AncienTstp, nullptr);
    ::sigaction(SIGQUIT, &AncienQuit, nullptr);
    ::sigaction(SIGCONT, &AncienCont, nullptr);
  }
  if (Sortie_ != stdout) std::fclose(Sortie_);
  if (Erreurs_ != stderr) std::fclose(Erreurs_);
}

void TProgressionTerminal::Terminer() {
  if (Dessinateur.joinable()) {
    Dessinateur.request_stop();
    Dessinateur.join();
  }
  std::lock_guard verrou(Verrou);
  Fini = true;
  Effacer();
}

void TProgressionTerminal::Boucle(std::stop_token arret) {
  using THorloge = std::chrono::steady_clock;
  std::unique_lock verrou(Verrou);
  unsigned reprises = gReprises.load(std::memory_order_relaxed);
  auto dernierTour = THorloge::now();
  // A tick that came late by more than a period: a stop of the process, or a
  // machine too busy. It counts as a pause only once a SIGCONT says that the
  // process was stopped (the handler may run just before or after that tick),
  // and is forgotten after a few ticks without one.
  THorloge::duration retard{};
  int toursPourExpliquer = 0;
  while (!Reveil.wait_for(verrou, arret, kPeriode, [] { return false; })) {
    if (arret.stop_requested()) return;
    const auto maintenant = THorloge::now();
    const auto ecart = maintenant - dernierTour;
    dernierTour = maintenant;
    if (ecart > 2 * kPeriode) {
      retard += ecart - kPeriode;  // the run may have worked one period of it
      toursPourExpliquer = 4;
    }
    const unsigned vues = gReprises.load(std::memory_order_relaxed);
    if (vues != reprises) {
      reprises = vues;
      // The rate and the time left do not count the pause.
      if (retard > THorloge::duration::zero()) Progression.SauterPause(retard);
      retard = {};
      toursPourExpliquer = 0;
    } else if (toursPourExpliquer > 0 && --toursPourExpliquer == 0) {
      retard = {};
    }
    Dessiner();
  }
}

void TProgressionTerminal::Dessiner() {
  if (Fini || !DebutDeLigne) return;
  std::string ligne = Texte(Progression);
  const std::size_t largeur = Couper(ligne, Largeur() - 1);
  // The previous line erased, the new text, and the cursor back at its start:
  // a resize that rewraps the line leaves the cursor where the erasing
  // starts.
  std::string sortie = kEffacer;
  sortie += ligne;
  sortie += '\r';
  gLigneMontree.store(true, std::memory_order_relaxed);
  std::fwrite(sortie.data(), 1, sortie.size(), stderr);
  std::fflush(stderr);
  Affiches = std::max<std::size_t>(largeur, 1);
}

void TProgressionTerminal::Effacer() {
  if (Affiches == 0) return;
  std::fputs(kEffacer, stderr);
  std::fflush(stderr);
  Affiches = 0;
  gLigneMontree.store(false, std::memory_order_relaxed);
}

ssize_t TProgressionTerminal::Ecrire(std::FILE* flux, const char* octets, size_t n) {
  std::lock_guard verrou(Verrou);
  Effacer();
  const std::size_t ecrits = std::fwrite(octets, 1, n, flux);
  // A failed flush is a failed write too: the caller sees it with its errno.
  const bool vide = std::fflush(flux) == 0;
  if (ecrits > 0) DebutDeLigne = octets[ecrits - 1] == '\n';
  return !vide || (ecrits == 0 && n > 0) ? -1 : static_cast<ssize_t>(ecrits);
}

ssize_t TProgressionTerminal::EcrireSortie(void* cookie, const char* octets, size_t n) {
  return static_cast<TProgressionTerminal*>(cookie)->Ecrire(stdout, octets, n);
}

ssize_t TProgressionTerminal::EcrireErreurs(void* cookie, const char* octets, size_t n) {
  return static_cast<TProgressionTerminal*>(cookie)->Ecrire(stderr, octets, n);
}

}  // namespace rzq::cli
