/*
 * Spreads the measuring of keys over worker processes that run the same executable. Mesurer sends
 * key numbers as lines of text over one socket pair per worker; TravaillerEvaluation answers each
 * with the lines of TexteMesure, which LireLigneMesure puts back together in the parent. A key
 * counts as done when its F line arrives, and its worker is then sent another while some remain.
 * Mesurer ends by closing the channels and collecting the workers, so an object serves a single
 * call of it.
 */
#include "EvaluationTravailleurs.h"

#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "RZQTools.h"

namespace rzq::cli {

namespace {

// Keys sent ahead to each worker, so that none waits for its next one.
constexpr int kAvance = 2;

// Loops because one call may take only part of the text. MSG_NOSIGNAL turns a vanished reader into
// an error to throw instead of a SIGPIPE; write takes over when fd is not a socket, such as output
// redirected to a file.
void EcrireTout(int fd, const std::string& texte) {
  for (std::size_t fait = 0; fait < texte.size();) {
    const ssize_t n = ::send(fd, texte.data() + fait, texte.size() - fait, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOTSOCK) {
      const ssize_t m = ::write(fd, texte.data() + fait, texte.size() - fait);
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) throw Exception(std::string("Écriture impossible : ") + std::strerror(errno));
      fait += static_cast<std::size_t>(m);
      continue;
    }
    if (n <= 0) {
      throw Exception(std::string("Un processus de mesure ne reçoit plus ses clés : ") +
                      std::strerror(errno));
    }
    fait += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void Illisible(const std::string& ligne) {
  throw Exception("Ligne illisible d'un processus de mesure : « " + ligne.substr(0, 60) + " »");
}

}  // namespace

// Writes K, then one S line per test, one C line per method and kind, and F. Fields are split at
// blanks on reading, so a test's name must be non-empty and contain none.
std::string TexteMesure(const stats::TMesureCle& mesure) {
  std::string texte;
  const auto nombre = [&texte](auto n) {
    texte += ' ';
    texte += std::to_string(n);
  };
  texte += 'K';
  nombre(mesure.Numero);
  nombre(mesure.Cle);
  texte += '\n';
  char p[32];
  for (const stats::TSequenceMesuree& s : mesure.Sequences) {
    for (const auto& [test, valeur] : s.Tests) {
      // Seventeen significant digits bring a double back exactly, so the parent counts the same
      // p-value the worker computed.
      std::snprintf(p, sizeof p, "%.17g", valeur);
      texte += 'S';
      nombre(static_cast<int>(s.Type));
      nombre(s.Methode);
      texte += ' ';
      texte += test;
      texte += ' ';
      texte += p;
      texte += '\n';
    }
  }
  for (std::size_t m = 0; m < mesure.Courbes.size(); ++m) {
    for (std::size_t genre = 0; genre < 2; ++genre) {
      texte += 'C';
      nombre(m);
      nombre(genre);
      for (const std::uint32_t v : mesure.Courbes[m][genre]) nombre(v);
      texte += '\n';
    }
  }
  texte += "F\n";
  return texte;
}

// Adds one line to mesure and returns true at F, when the key is complete. K clears mesure, so the
// same object serves key after key.
bool LireLigneMesure(const std::string& ligne, stats::TMesureCle& mesure) {
  std::istringstream flux(ligne);
  flux.imbue(std::locale::classic());
  std::string genre;
  flux >> genre;
  if (genre == "F") return true;
  if (genre == "K") {
    mesure = {};
    if (!(flux >> mesure.Numero >> mesure.Cle)) Illisible(ligne);
  } else if (genre == "S") {
    int type = 0;
    int methode = 0;
    std::string test;
    std::string p;
    if (!(flux >> type >> methode >> test >> p) || type < 0 || type >= stats::kNbTypesDonnees) {
      Illisible(ligne);
    }
    char* fin = nullptr;
    const double valeur = std::strtod(p.c_str(), &fin);
    if (fin == p.c_str() || *fin != '\0') Illisible(ligne);
    // A change of type or method starts a new sequence, so the tests of one sequence must arrive
    // on adjacent lines: types 1, 1, 2 with one method give two sequences.
    if (mesure.Sequences.empty() || static_cast<int>(mesure.Sequences.back().Type) != type ||
        mesure.Sequences.back().Methode != methode) {
      mesure.Sequences.push_back({static_cast<stats::TTypeDonnees>(type), methode, {}});
    }
    mesure.Sequences.back().Tests.emplace_back(test, valeur);
  } else if (genre == "C") {
    std::size_t m = 0;
    std::size_t g = 0;
    // The bound on m keeps a garbled line from causing a huge resize.
    if (!(flux >> m >> g) || g > 1 || m > 16) Illisible(ligne);
    if (mesure.Courbes.size() <= m) mesure.Courbes.resize(m + 1);
    for (std::uint32_t& v : mesure.Courbes[m][g]) {
      if (!(flux >> v)) Illisible(ligne);
    }
  } else {
    Illisible(ligne);
  }
  return false;
}

int TravaillerEvaluation(const stats::TPlanEvaluation& plan) {
  // Room for the 20 digits of the largest 64-bit number and its newline.
  char ligne[64];
  while (std::fgets(ligne, sizeof ligne, stdin) != nullptr) {
    char* fin = nullptr;
    const unsigned long long numero = std::strtoull(ligne, &fin, 10);
    if (fin == ligne || (*fin != '\n' && *fin != '\0')) {
      throw Exception("Numéro de clé illisible");
    }
    EcrireTout(STDOUT_FILENO, TexteMesure(stats::MesurerCle(plan, numero)));
  }
  return 0;
}

// Counts the processors this process may run on, so a restricted affinity is respected; 1 if it
// cannot be read.
int ProcesseursPermis() {
  cpu_set_t ensemble;
  CPU_ZERO(&ensemble);
  if (sched_getaffinity(0, sizeof ensemble, &ensemble) != 0) return 1;
  return std::max(1, CPU_COUNT(&ensemble));
}

TTravailleurs::TTravailleurs(int nombre, const std::vector<std::string>& arguments) {
  std::vector<std::string> textes = {"rzq"};
  textes.insert(textes.end(), arguments.begin(), arguments.end());
  // These pointers aim into textes, which must not change afterwards. They are prepared before
  // fork because the child may not allocate.
  std::vector<char*> argv;
  for (std::string& t : textes) argv.push_back(t.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  try {
    for (int i = 0; i < nombre; ++i) {
      int canaux[2];
      // Close-on-exec keeps later workers from holding this channel open, which would hide its end
      // of file. The dup2 copies do survive exec.
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, canaux) != 0) {
        throw Exception(std::string("Impossible de créer un canal : ") + std::strerror(errno));
      }
      const pid_t pid = ::fork();
      if (pid < 0) {
        // Saved because close may overwrite errno.
        const int erreur = errno;
        ::close(canaux[0]);
        ::close(canaux[1]);
        throw Exception(std::string("Impossible de lancer un processus de mesure : ") +
                        std::strerror(erreur));
      }
      if (pid == 0) {
        // Only async-signal-safe calls until exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come, so the child checks
        // and leaves.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(canaux[1], STDIN_FILENO);
        ::dup2(canaux[1], STDOUT_FILENO);
        // Ctrl-C reaches the whole foreground group; ignoring it, which survives exec, leaves the
        // stop to the parent.
        struct sigaction ignorer {};
        ignorer.sa_handler = SIG_IGN;
        ::sigaction(SIGINT, &ignorer, nullptr);
        struct sigaction defaut {};
        defaut.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &defaut, nullptr);
        // The signal mask also survives exec, and a blocked SIGTERM would leave Terminer waiting.
        sigset_t tous;
        sigemptyset(&tous);
        ::sigprocmask(SIG_SETMASK, &tous, nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
      }
      ::close(canaux[1]);
      TTravailleur t;
      t.Pid = pid;
      t.Canal = canaux[0];
      Liste.push_back(std::move(t));
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so workers already started are
    // collected here.
    Terminer(true);
    throw;
  }
}

TTravailleurs::~TTravailleurs() {
  Terminer(true);
}

std::vector<pid_t> TTravailleurs::Pids() const {
  std::vector<pid_t> pids;
  for (const TTravailleur& t : Liste) pids.push_back(t.Pid);
  return pids;
}

// Waits for each worker to exit. Forced, it does not throw on a failed worker, which suits the
// destructor; emptying Liste makes a second call do nothing.
void TTravailleurs::Terminer(bool forcer) {
  bool echec = false;
  for (TTravailleur& t : Liste) {
    if (forcer) ::kill(t.Pid, SIGTERM);
    if (t.Canal >= 0) ::close(t.Canal);  // the end of its input: it leaves
    t.Canal = -1;
    int statut = 0;
    while (::waitpid(t.Pid, &statut, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) echec = true;
  }
  Liste.clear();
  if (echec && !forcer) {
    throw Exception("Un processus de mesure a échoué");
  }
}

// Needs debut <= fin and at least one worker. With three workers and keys 0 to 9, keys 0 to 5 go
// out at first, two per worker, and the rest as answers return. recu gets keys in order of
// completion, not of number.
void TTravailleurs::Mesurer(std::uint64_t debut, std::uint64_t fin, TProgression& progression,
                            const TRecu& recu) {
  std::uint64_t suivante = debut;
  std::uint64_t recues = 0;
  const auto envoyer = [&](TTravailleur& t) {
    if (suivante >= fin) return;
    std::string ligne = std::to_string(suivante++);
    ligne += '\n';
    EcrireTout(t.Canal, ligne);
    ++t.Demandees;
  };
  for (int k = 0; k < kAvance; ++k) {
    for (TTravailleur& t : Liste) envoyer(t);
  }
  std::vector<pollfd> attentes(Liste.size());
  char tampon[65536];
  while (recues < fin - debut) {
    for (std::size_t i = 0; i < Liste.size(); ++i) {
      // poll skips negative descriptors, so idle workers are not watched. The 100 ms limit lets
      // VerifierArret run even when nothing arrives.
      attentes[i] = {Liste[i].Demandees > 0 ? Liste[i].Canal : -1, POLLIN, 0};
    }
    const int prets = ::poll(attentes.data(), attentes.size(), 100);
    progression.VerifierArret();
    if (prets < 0) {
      if (errno == EINTR) continue;
      throw Exception(std::string("Attente des processus de mesure impossible : ") +
                      std::strerror(errno));
    }
    for (std::size_t i = 0; i < Liste.size(); ++i) {
      if (attentes[i].revents == 0) continue;
      TTravailleur& t = Liste[i];
      const ssize_t n = ::read(t.Canal, tampon, sizeof tampon);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw Exception("Un processus de mesure s'est arrêté avant la fin");
      t.Recus.append(tampon, static_cast<std::size_t>(n));
      // A read may end mid-line: from "K 5 9\nS 1" the first line is handled and "S 1" waits in
      // Recus for the next read.
      std::size_t lu = 0;
      for (std::size_t eol; (eol = t.Recus.find('\n', lu)) != std::string::npos; lu = eol + 1) {
        if (LireLigneMesure(t.Recus.substr(lu, eol - lu), t.EnCours)) {
          recu(t.EnCours);
          ++recues;
          --t.Demandees;
          envoyer(t);
          progression.Avancer(1);
        }
      }
      t.Recus.erase(0, lu);
    }
  }
  Terminer(false);
}

}  // namespace rzq::cli
