#include "ProgressionTerminal.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include "Mesures.h"

namespace rzq::cli {

namespace {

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

TProgressionTerminal::TProgressionTerminal(const TProgression& progression, bool silencieux,
                                           TTexte texte)
    : Progression(progression), Texte(std::move(texte)) {
  if (silencieux || ::isatty(STDERR_FILENO) != 1) return;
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
  // The thread starts with the stop signals held back (it inherits the mask),
  // so that they always reach the command's own thread.
  sigset_t arrets;
  sigset_t avant;
  sigemptyset(&arrets);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&arrets, signal);
  ::pthread_sigmask(SIG_BLOCK, &arrets, &avant);
  Dessinateur = std::jthread([this](std::stop_token arret) { Boucle(arret); });
  ::pthread_sigmask(SIG_SETMASK, &avant, nullptr);
}

TProgressionTerminal::~TProgressionTerminal() {
  Terminer();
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
  std::unique_lock verrou(Verrou);
  while (!Reveil.wait_for(verrou, arret, kPeriode, [] { return false; })) {
    if (arret.stop_requested()) return;
    Dessiner();
  }
}

void TProgressionTerminal::Dessiner() {
  if (Fini || !DebutDeLigne) return;
  std::string ligne = Texte(Progression);
  const std::size_t largeur = Couper(ligne, Largeur() - 1);
  // Back to the line's start, the new text, then blanks over what is left of
  // the previous one and back again, so that the cursor follows the text.
  std::string sortie(1, '\r');
  sortie += ligne;
  if (Affiches > largeur) {
    sortie.append(Affiches - largeur, ' ');
    sortie.append(Affiches - largeur, '\b');
  }
  std::fwrite(sortie.data(), 1, sortie.size(), stderr);
  std::fflush(stderr);
  Affiches = largeur;
}

void TProgressionTerminal::Effacer() {
  if (Affiches == 0) return;
  std::string blanc(Affiches + 2, ' ');
  blanc.front() = '\r';
  blanc.back() = '\r';
  std::fwrite(blanc.data(), 1, blanc.size(), stderr);
  std::fflush(stderr);
  Affiches = 0;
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
