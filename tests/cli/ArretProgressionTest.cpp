// The long commands of rzq run as a user runs them, with their standard error
// on a pipe or on a pseudo-terminal: SIGINT, SIGTERM and SIGHUP stop a run with
// its stop line, its clean-up lines and status 130, 143 or 129; a picture is
// never left half written, whatever ends the process; the progress line shows
// on a terminal only, never on standard output, and never shares a line with
// the log.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "AidesTest.h"
#include "Journal.h"

namespace {

using rzq::test::TLignes;
using THorloge = std::chrono::steady_clock;

using rzq::test::kArret;

// The signals that stop a run cleanly, with the exit status each gives.
constexpr std::pair<int, int> kSignauxArret[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};

// Where a child's standard output and standard error go: a pipe, the
// pseudo-terminal, or (standard output only) a file, read once the child ends.
enum class TVers { Tube, Terminal, Fichier };

// The environment of this process with the variables given ("NOM=valeur") set.
std::vector<std::string> Environnement(const std::vector<std::string>& variables) {
  std::vector<std::string> resultat;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entree(*e);
    const bool remplacee = std::any_of(variables.begin(), variables.end(), [&](const auto& v) {
      return entree.compare(0, v.find('=') + 1, v, 0, v.find('=') + 1) == 0;
    });
    if (!remplacee) resultat.push_back(entree);
  }
  resultat.insert(resultat.end(), variables.begin(), variables.end());
  return resultat;
}

// How a child starts beyond its arguments and outputs: Variables
// ("NOM=valeur") set in its environment; Ignores, signals it starts with
// ignored, as nohup or a shell's background job starts it; Entree, its
// standard input (this process's when negative).
struct TDepart {
  std::vector<std::string> Variables;
  std::vector<int> Ignores;
  int Entree = -1;
};

// rzq as a child process, its output read as it comes.
class TEnfant {
 public:
  TEnfant(const std::vector<std::string>& arguments, TVers sortie, TVers erreurs,
          const TDepart& depart = {}) {
    const std::vector<std::string> environnement = Environnement(depart.Variables);
    std::vector<char*> envp;
    for (const std::string& e : environnement) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(RZQ_EXECUTABLE)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int tubeSortie[2] = {-1, -1};
    int tubeErreurs[2] = {-1, -1};
    int esclave = -1;
    if (sortie == TVers::Terminal || erreurs == TVers::Terminal) {
      winsize taille{};
      taille.ws_col = 120;
      taille.ws_row = 40;
      EXPECT_EQ(::openpty(&Maitre, &esclave, nullptr, nullptr, &taille), 0);
    }
    if (sortie == TVers::Tube) {
      EXPECT_EQ(::pipe(tubeSortie), 0);
    }
    if (sortie == TVers::Fichier) {
      FichierSortie = std::tmpfile();
      EXPECT_NE(FichierSortie, nullptr);
      tubeSortie[1] = ::fileno(FichierSortie);
    }
    if (erreurs == TVers::Tube) {
      EXPECT_EQ(::pipe(tubeErreurs), 0);
    }
    Debut = THorloge::now();
    Pid = ::fork();
    if (Pid == 0) {
      ::setsid();
      ::dup2(sortie != TVers::Terminal ? tubeSortie[1] : esclave, STDOUT_FILENO);
      ::dup2(erreurs == TVers::Tube ? tubeErreurs[1] : esclave, STDERR_FILENO);
      if (depart.Entree >= 0) ::dup2(depart.Entree, STDIN_FILENO);
      ::closefrom(3);
      std::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
      for (const int signal : depart.Ignores) std::signal(signal, SIG_IGN);
      ::execve(RZQ_EXECUTABLE, argv.data(), envp.data());
      ::_exit(127);
    }
    if (esclave >= 0) ::close(esclave);
    if (sortie == TVers::Tube) {
      ::close(tubeSortie[1]);
      Sortie = tubeSortie[0];
    }
    if (erreurs == TVers::Tube) {
      ::close(tubeErreurs[1]);
      Erreurs = tubeErreurs[0];
    }
  }
  ~TEnfant() {
    if (Pid > 0) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, nullptr, 0);
    }
    for (int fd : {Sortie, Erreurs, Maitre}) {
      if (fd >= 0) ::close(fd);
    }
    if (FichierSortie != nullptr) std::fclose(FichierSortie);
  }
  TEnfant(const TEnfant&) = delete;
  TEnfant& operator=(const TEnfant&) = delete;

  // Reads until condition holds; false when every output closed before.
  bool LireJusqua(const std::function<bool()>& condition) {
    while (!condition()) {
      if (!LireUnPeu()) return condition();
    }
    return true;
  }
  // Reads until the text appears in what the child wrote to standard output.
  bool AttendreSortie(const std::string& texte) {
    return LireJusqua([&] { return TexteSortie.find(texte) != std::string::npos; });
  }

  // Sends a signal; Attendre then measures the delay from here.
  void Signaler(int signal) {
    Envoi = THorloge::now();
    ASSERT_EQ(::kill(Pid, signal), 0);
  }
  // Sends it to the child, then at once to its process group, as timeout
  // does (the child leads a group of its own).
  void SignalerCommeTimeout(int signal) {
    Signaler(signal);
    ASSERT_EQ(::kill(-Pid, signal), 0);
  }
  // Reads everything to the end and reaps the child: its exit status, or
  // 1000 + the signal that ended it.
  int Attendre() {
    while (LireUnPeu()) {
    }
    int statut = 0;
    rusage ressources{};
    EXPECT_EQ(::wait4(Pid, &statut, 0, &ressources), Pid);
    Fin = THorloge::now();
    Pid = -1;
    SecondesProcesseur =
        static_cast<double>(ressources.ru_utime.tv_sec + ressources.ru_stime.tv_sec) +
        static_cast<double>(ressources.ru_utime.tv_usec + ressources.ru_stime.tv_usec) * 1e-6;
    if (FichierSortie != nullptr) {
      std::rewind(FichierSortie);
      char tampon[4096];
      for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, FichierSortie)) > 0;) {
        TexteSortie.append(tampon, n);
      }
    }
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : 1000 + WTERMSIG(statut);
  }
  double MillisecondesDepuisSignal() const {
    return std::chrono::duration<double, std::milli>(Fin - Envoi).count();
  }
  double SecondesDepuisDebut() const {
    return std::chrono::duration<double>(THorloge::now() - Debut).count();
  }
  void FermerSortie() {
    ::close(Sortie);
    Sortie = -1;
  }

  pid_t Processus() const { return Pid; }

  std::string TexteSortie;
  std::string TexteErreurs;
  std::string TexteTerminal;
  double SecondesProcesseur = 0;  // user and system time of the child, once reaped

 private:
  // One poll and the reads it allows; false once nothing is left open.
  bool LireUnPeu() {
    std::vector<pollfd> fds;
    std::vector<std::pair<int*, std::string*>> cibles;
    for (auto [fd, texte] : {std::pair{&Sortie, &TexteSortie}, std::pair{&Erreurs, &TexteErreurs},
                             std::pair{&Maitre, &TexteTerminal}}) {
      if (*fd < 0) continue;
      fds.push_back({*fd, POLLIN, 0});
      cibles.emplace_back(fd, texte);
    }
    if (fds.empty()) return false;
    if (::poll(fds.data(), fds.size(), -1) < 0) return true;  // interrupted: try again
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      char tampon[4096];
      const ssize_t n = ::read(fds[i].fd, tampon, sizeof tampon);
      if (n > 0) {
        cibles[i].second->append(tampon, static_cast<std::size_t>(n));
      } else {  // end of a pipe, or EIO once the terminal's last writer is gone
        ::close(*cibles[i].first);
        *cibles[i].first = -1;
      }
    }
    return true;
  }

  pid_t Pid = -1;
  int Sortie = -1;
  int Erreurs = -1;
  int Maitre = -1;
  std::FILE* FichierSortie = nullptr;
  THorloge::time_point Debut, Envoi, Fin;
};

// What a terminal shows of the bytes written to it: carriage return, backspace
// and line feed move the cursor, ESC [ J and ESC [ K erase from the cursor to
// the end of the screen and of the line, other characters overwrite. The last
// entry is the line the cursor is on.
TLignes Ecran(const std::string& octets) {
  std::vector<std::u32string> lignes(1);
  std::size_t colonne = 0;
  for (std::size_t i = 0; i < octets.size();) {
    const auto c = static_cast<unsigned char>(octets[i]);
    const std::size_t longueur = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t point = longueur == 1 ? c : c & (0x3F >> (longueur - 1));
    for (std::size_t k = 1; k < longueur && i + k < octets.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(octets[i + k]) & 0x3F);
    }
    i += longueur;
    if (point == 0x1B && octets.compare(i, 2, "[J") == 0) {
      lignes.back().resize(std::min(lignes.back().size(), colonne));
      i += 2;
    } else if (point == 0x1B && octets.compare(i, 2, "[K") == 0) {
      lignes.back().resize(std::min(lignes.back().size(), colonne));
      i += 2;
    } else if (point == '\r') {
      colonne = 0;
    } else if (point == '\b') {
      if (colonne > 0) --colonne;
    } else if (point == '\n') {
      lignes.emplace_back();
      colonne = 0;
    } else {
      std::u32string& ligne = lignes.back();
      if (ligne.size() <= colonne) ligne.resize(colonne + 1, U' ');
      ligne[colonne++] = point;
    }
  }
  TLignes resultat;
  for (std::u32string& ligne : lignes) {
    while (!ligne.empty() && ligne.back() == U' ') ligne.pop_back();
    std::string utf8;
    for (const char32_t p : ligne) {
      if (p < 0x80) {
        utf8 += static_cast<char>(p);
      } else if (p < 0x800) {
        utf8 += static_cast<char>(0xC0 | (p >> 6));
        utf8 += static_cast<char>(0x80 | (p & 0x3F));
      } else {
        utf8 += static_cast<char>(0xE0 | (p >> 12));
        utf8 += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (p & 0x3F));
      }
    }
    resultat.push_back(utf8);
  }
  return resultat;
}

// A stopped run's log: what came before the stop line is the start of the log
// of a run that goes to its end, and the stop line is followed by exactly the
// clean-up lines given.
void VerifierArret(const TLignes& journal, const TLignes& complet, const TLignes& nettoyage) {
  const auto arret = std::find(journal.begin(), journal.end(), kArret);
  ASSERT_NE(arret, journal.end()) << ::testing::PrintToString(journal);
  const TLignes avant(journal.begin(), arret);
  ASSERT_LE(avant.size(), complet.size());
  EXPECT_EQ(avant, TLignes(complet.begin(), complet.begin() + static_cast<long>(avant.size())));
  EXPECT_EQ(TLignes(arret + 1, journal.end()), nettoyage);
}

// The stopped run's log lines, times masked.
TLignes Journal(const std::string& sortie) {
  return rzq::test::Masquer(rzq::test::Decouper(sortie));
}

constexpr const char* kIterations = "10000000";

const TLignes& NettoyageAutotest() {
  static const TLignes lignes = {rzq::test::kTirets, "Terminé en #ms - Libération des objets",
                                 rzq::test::Cloture(0, 3)};
  return lignes;
}

std::vector<std::string> ArgumentsAutotest(std::vector<std::string> autres = {}) {
  std::vector<std::string> arguments = {"selftest",  "--series", "3", "--iterations",
                                        kIterations, "--seed",   "1"};
  arguments.insert(arguments.end(), autres.begin(), autres.end());
  return arguments;
}

// A sparse file of zeros, long enough that its encryption outlasts the test's
// reaction to the first lines.
class TFichierLong {
 public:
  TFichierLong() {
    Chemin = Dossier.Fichier("long", "");
    std::filesystem::resize_file(Chemin, std::uintmax_t{256} << 20);
  }
  rzq::test::TDossierTemporaire Dossier;
  std::string Chemin;
};

TLignes JournalFichierComplet() {
  TLignes lignes;
  for (const std::string& l : rzq::test::JournalComplet(true)) lignes.push_back(l);
  return lignes;
}

const TLignes& NettoyageFichier() {
  static const TLignes lignes = {rzq::test::kSeparateur, "Terminé en #ms - Libération des objets"};
  return lignes;
}

TEST(ArretTest, SignalStopsSelfTestWithItsCleanUpLines) {
  for (const auto& [signal, statut] : kSignauxArret) {
    SCOPED_TRACE(signal);
    TEnfant rzq(ArgumentsAutotest(), TVers::Tube, TVers::Tube);
    ASSERT_TRUE(rzq.AttendreSortie("Test 1: Chiffrage"));
    rzq.Signaler(signal);
    EXPECT_EQ(rzq.Attendre(), statut) << rzq.TexteErreurs;
    std::cout << "selftest, signal " << signal << ": stopped " << rzq.MillisecondesDepuisSignal()
              << " ms after the signal\n";
    VerifierArret(Journal(rzq.TexteSortie), rzq::test::RunReussi(3, 10'000'000),
                  NettoyageAutotest());
    EXPECT_EQ(rzq.TexteErreurs, "");
  }
}

TEST(ArretTest, SignalStopsFileTestWithItsCleanUpLines) {
  const TFichierLong fichier;
  for (const auto& [signal, statut] : kSignauxArret) {
    SCOPED_TRACE(signal);
    TEnfant rzq({"filetest", fichier.Chemin}, TVers::Tube, TVers::Tube);
    ASSERT_TRUE(rzq.AttendreSortie("1 - Chiffrement"));
    rzq.Signaler(signal);
    EXPECT_EQ(rzq.Attendre(), statut) << rzq.TexteErreurs;
    std::cout << "filetest, signal " << signal << ": stopped " << rzq.MillisecondesDepuisSignal()
              << " ms after the signal\n";
    VerifierArret(Journal(rzq.TexteSortie), JournalFichierComplet(), NettoyageFichier());
    EXPECT_EQ(rzq.TexteErreurs, "");
  }
}

TEST(ArretTest, SignalStopsSpeedAndStatsWithTheStopMessage) {
  const std::vector<std::string> commandes[] = {{"speed", "--seconds", "60"},
                                                {"stats", "--bytes", "100000000"}};
  for (const std::vector<std::string>& arguments : commandes) {
    for (const auto& [signal, statut] : kSignauxArret) {
      SCOPED_TRACE(arguments.front() + " " + std::to_string(signal));
      TEnfant rzq(arguments, TVers::Tube, TVers::Tube);
      ASSERT_TRUE(rzq.AttendreSortie("\n"));  // the table's header
      rzq.Signaler(signal);
      EXPECT_EQ(rzq.Attendre(), statut);
      EXPECT_EQ(rzq::test::Decouper(rzq.TexteSortie).size(), 1u) << rzq.TexteSortie;
      EXPECT_EQ(rzq.TexteErreurs, "rzq " + arguments.front() + " : " + kArret + "\n");
    }
  }
}

// One request delivered twice at once is one stop, with its stop line and
// clean-up lines: timeout signals the process and then its group, a service
// manager signals every process of its unit (systemd may add SIGHUP).
TEST(ArretTest, OneRequestDeliveredTwiceIsOneStop) {
  const TFichierLong fichier;
  struct TCas {
    const char* Nom;
    std::function<void(TEnfant&)> Envoyer;
    std::vector<int> Statuts;  // of the signal taken first, which the kernel chooses
  };
  const TCas cas[] = {
      {"timeout", [](TEnfant& e) { e.SignalerCommeTimeout(SIGTERM); }, {143}},
      {"SIGTERM puis SIGHUP",
       [](TEnfant& e) {
         e.Signaler(SIGTERM);
         e.Signaler(SIGHUP);
       },
       {143, 129}},
      {"Ctrl-C au groupe", [](TEnfant& e) { e.SignalerCommeTimeout(SIGINT); }, {130}},
  };
  for (const TCas& c : cas) {
    // Repeated: the second delivery used to end the run in most tries.
    for (int essai = 0; essai < 3; ++essai) {
      SCOPED_TRACE(std::string(c.Nom) + ", essai " + std::to_string(essai));
      {
        TEnfant rzq({"filetest", fichier.Chemin}, TVers::Tube, TVers::Tube);
        ASSERT_TRUE(rzq.AttendreSortie("1 - Chiffrement"));
        c.Envoyer(rzq);
        EXPECT_THAT(c.Statuts, ::testing::Contains(rzq.Attendre())) << rzq.TexteErreurs;
        VerifierArret(Journal(rzq.TexteSortie), JournalFichierComplet(), NettoyageFichier());
      }
      TEnfant rzq(ArgumentsAutotest(), TVers::Tube, TVers::Tube);
      ASSERT_TRUE(rzq.AttendreSortie("Test 1: Chiffrage"));
      c.Envoyer(rzq);
      EXPECT_THAT(c.Statuts, ::testing::Contains(rzq.Attendre())) << rzq.TexteErreurs;
      VerifierArret(Journal(rzq.TexteSortie), rzq::test::RunReussi(3, 10'000'000),
                    NettoyageAutotest());
    }
  }
}

// A signal ignored at start (nohup's SIGHUP, the SIGINT of a shell's
// background job) stays ignored: the run goes on to its end.
TEST(ArretTest, SignalsIgnoredAtStartStayIgnored) {
  constexpr uint32_t kN = 10'000'000;
  TEnfant rzq({"selftest", "--iterations", std::to_string(kN), "--seed", "1"}, TVers::Tube,
              TVers::Tube, TDepart{.Variables = {}, .Ignores = {SIGHUP, SIGINT}, .Entree = -1});
  ASSERT_TRUE(rzq.AttendreSortie("Test 1: Chiffrage"));
  rzq.Signaler(SIGHUP);
  rzq.Signaler(SIGINT);
  EXPECT_EQ(rzq.Attendre(), 0) << rzq.TexteErreurs;
  EXPECT_EQ(Journal(rzq.TexteSortie), rzq::test::RunReussi(1, kN));
  EXPECT_EQ(rzq.TexteErreurs, "");
}

// The picture's folder after SIGKILL at several moments of a stats run: at
// the start, after the header, after the first row, once the table is done
// (the picture is being drawn and written), and after the end. It holds
// nothing, or the target alone, complete; with --force, the earlier file or
// the new picture, never a mix or a second file.
TEST(ArretTest, KilledPlotLeavesNothingButTheTarget) {
  const std::pair<const char*, std::size_t> moments[] = {
      {"start", 0}, {"header", 1}, {"first row", 2}, {"table done", 5}, {"end", 99}};
  for (const bool remplacer : {false, true}) {
    for (const auto& [moment, lignes] : moments) {
      SCOPED_TRACE(std::string(moment) + (remplacer ? ", --force" : ""));
      rzq::test::TDossierTemporaire dossier;
      const std::string ancienne = remplacer ? "ancienne image" : "";
      const std::string image =
          remplacer ? dossier.Fichier("image.png", ancienne) : dossier.Dossier() + "/image.png";
      std::vector<std::string> arguments = {"stats", "--bytes", "300000", "--method",
                                            "all",   "--plot",  image};
      if (remplacer) arguments.push_back("--force");
      TEnfant rzq(arguments, TVers::Tube, TVers::Tube);
      rzq.LireJusqua([&] { return rzq::test::Decouper(rzq.TexteSortie).size() >= lignes; });
      rzq.Signaler(SIGKILL);
      const int fin = rzq.Attendre();
      EXPECT_TRUE(fin == 1000 + SIGKILL || fin == 0) << fin;
      std::vector<std::string> contenu;
      for (const auto& entree : std::filesystem::directory_iterator(dossier.Dossier())) {
        contenu.push_back(entree.path().filename().string());
      }
      if (contenu.empty()) continue;
      EXPECT_EQ(contenu, std::vector<std::string>{"image.png"});
      std::ifstream flux(image, std::ios::binary);
      const std::string octets{std::istreambuf_iterator<char>(flux),
                               std::istreambuf_iterator<char>()};
      if (remplacer && octets == ancienne) continue;
      // A whole PNG: its signature, and its last chunk (IEND) at the end.
      EXPECT_EQ(octets.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
      ASSERT_GE(octets.size(), 12u);
      EXPECT_EQ(octets.substr(octets.size() - 8, 4), "IEND");
    }
  }
}

// A reader that goes away still ends the command silently, by SIGPIPE.
TEST(ArretTest, ClosedPipeStillEndsTheRunSilently) {
  TEnfant rzq(ArgumentsAutotest(), TVers::Tube, TVers::Tube);
  ASSERT_TRUE(rzq.AttendreSortie("Lancement du test 1"));
  rzq.FermerSortie();
  EXPECT_EQ(rzq.Attendre(), 1000 + SIGPIPE);
  EXPECT_EQ(rzq.TexteErreurs, "");
}

// rzq flux writes a stream without end for its reader: a reader that has had
// enough ends it with status 0 and nothing on standard error, though SIGPIPE
// is at its default action, as a shell leaves it; a stop by signal is the
// other commands'; a terminal gets no byte of it.
TEST(ArretTest, FluxEndsQuietlyWhenItsReaderGoes) {
  constexpr std::size_t kLu = 1 << 20;
  for (const char* entree : {"a", "aleatoire"}) {
    SCOPED_TRACE(entree);
    TEnfant rzq({"flux", "--input", entree}, TVers::Tube, TVers::Tube);
    ASSERT_TRUE(rzq.LireJusqua([&] { return rzq.TexteSortie.size() >= kLu; }))
        << "attendu : " << kLu << " octets du flux ; erreurs : " << rzq.TexteErreurs;
    rzq.FermerSortie();
    EXPECT_EQ(rzq.Attendre(), 0);
    EXPECT_EQ(rzq.TexteErreurs, "");
  }
  for (const auto& [signal, statut] : kSignauxArret) {
    SCOPED_TRACE(signal);
    TEnfant rzq({"flux", "--input", "croissante"}, TVers::Tube, TVers::Tube);
    ASSERT_TRUE(rzq.LireJusqua([&] { return rzq.TexteSortie.size() >= kLu; }))
        << "attendu : " << kLu << " octets du flux ; erreurs : " << rzq.TexteErreurs;
    rzq.Signaler(signal);
    EXPECT_EQ(rzq.Attendre(), statut);
    EXPECT_EQ(rzq.TexteErreurs, std::string("rzq flux : ") + kArret + "\n");
  }
  TEnfant rzq({"flux", "--input", "a"}, TVers::Terminal, TVers::Tube);
  EXPECT_EQ(rzq.Attendre(), 2);
  EXPECT_EQ(rzq.TexteTerminal, "");
  EXPECT_EQ(rzq.TexteErreurs,
            "rzq flux : La sortie standard est un terminal : le flux chiffré est binaire. "
            "Redirigez-la vers un fichier ou un programme, par exemple : rzq flux --input "
            "aleatoire | ent\n");
}

bool ProgressionVue(const std::string& terminal) {
  return terminal.find(" % - ") != std::string::npos;
}

// Standard error on a terminal, standard output redirected: the progress
// shows there and is erased at the end; the log stays exact.
TEST(ProgressionTest, ShowsOnATerminalAndLeavesTheLogExact) {
  const TFichierLong fichier;
  struct TCas {
    std::vector<std::string> Arguments;
    TLignes Complet;
    TLignes Nettoyage;
  };
  const TCas cas[] = {
      {ArgumentsAutotest(), rzq::test::RunReussi(3, 10'000'000), NettoyageAutotest()},
      {{"filetest", fichier.Chemin}, JournalFichierComplet(), NettoyageFichier()},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Arguments.front());
    TEnfant rzq(c.Arguments, TVers::Fichier, TVers::Terminal);
    ASSERT_TRUE(rzq.LireJusqua([&] { return ProgressionVue(rzq.TexteTerminal); }));
    rzq.Signaler(SIGINT);
    EXPECT_EQ(rzq.Attendre(), 130);
    EXPECT_NE(rzq.TexteTerminal.find('\r'), std::string::npos);
    EXPECT_EQ(Ecran(rzq.TexteTerminal), TLignes{""});  // the line is gone
    EXPECT_EQ(rzq.TexteSortie.find('%'), std::string::npos);
    EXPECT_EQ(rzq.TexteSortie.find('\r'), std::string::npos);
    VerifierArret(Journal(rzq.TexteSortie), c.Complet, c.Nettoyage);
  }
}

// Both outputs on one terminal: what the screen shows in the end is the log,
// line for line; the progress never shared a line with it.
TEST(ProgressionTest, NeverSharesALineWithTheLog) {
  TEnfant rzq(ArgumentsAutotest(), TVers::Terminal, TVers::Terminal);
  // Progress drawn after at least one log line of the series' tests.
  ASSERT_TRUE(rzq.LireJusqua([&] {
    const auto test = rzq.TexteTerminal.find("Test 1: Chiffrage");
    return test != std::string::npos && rzq.TexteTerminal.find(" % - ", test) != std::string::npos;
  }));
  rzq.Signaler(SIGINT);
  EXPECT_EQ(rzq.Attendre(), 130);
  TLignes ecran = Ecran(rzq.TexteTerminal);
  ASSERT_FALSE(ecran.empty());
  EXPECT_EQ(ecran.back(), "");  // the cursor is at the start of an empty line
  ecran.pop_back();
  VerifierArret(rzq::test::Masquer(ecran), rzq::test::RunReussi(3, 10'000'000),
                NettoyageAutotest());
}

// rzq speed on a terminal: its own progress text, erased before the stop
// message, which stands on a line of its own.
TEST(ProgressionTest, SpeedShowsItsRowAndErasesItBeforeAMessage) {
  TEnfant rzq({"speed", "--seconds", "60"}, TVers::Fichier, TVers::Terminal);
  ASSERT_TRUE(rzq.LireJusqua(
      [&] { return rzq.TexteTerminal.find("mesure 1/12 - ") != std::string::npos; }));
  rzq.Signaler(SIGINT);
  EXPECT_EQ(rzq.Attendre(), 130);
  EXPECT_EQ(Ecran(rzq.TexteTerminal), (TLignes{"rzq speed : " + kArret, ""}));
}

// --quiet on a terminal, standard error redirected, or standard output on a
// pipe (whose reader may be a pager holding the terminal): no progress at
// all from a command that writes a log, on a run long enough for several
// ticks.
TEST(ProgressionTest, NoneWhenQuietOrRedirectedOrPiped) {
  for (const auto& [quiet, erreurs] :
       {std::pair{true, TVers::Terminal}, std::pair{false, TVers::Tube},
        std::pair{false, TVers::Terminal}}) {
    SCOPED_TRACE(std::to_string(quiet) + (erreurs == TVers::Tube ? " tube" : " terminal"));
    TEnfant rzq(
        ArgumentsAutotest(quiet ? std::vector<std::string>{"--quiet"} : std::vector<std::string>{}),
        TVers::Tube, erreurs);
    ASSERT_TRUE(rzq.AttendreSortie("Test 1: Chiffrage"));
    // Several of the line's periods pass while the run works; this wait only
    // lets a wrongly shown line appear.
    while (rzq.SecondesDepuisDebut() < 1.0) ::usleep(50'000);
    rzq.Signaler(SIGINT);
    EXPECT_EQ(rzq.Attendre(), 130);
    EXPECT_EQ(rzq.TexteTerminal, "");
    EXPECT_EQ(rzq.TexteErreurs, "");
    VerifierArret(Journal(rzq.TexteSortie), rzq::test::RunReussi(3, 10'000'000),
                  NettoyageAutotest());
  }
}

// rzq flux's stream is never read by a pager: with standard error on a
// terminal its progress shows whatever standard output is, a pipe here, and
// is erased before the stop message; --quiet and TERM=dumb hide it.
TEST(ProgressionTest, FluxShowsItsProgressWhenItsStreamIsPiped) {
  struct TCas {
    const char* Nom;
    std::vector<std::string> Options;
    const char* Terminal;  // TERM
    bool Vue;
  };
  const TCas cas[] = {
      {"piped", {}, "TERM=xterm", true},
      {"--quiet", {"--quiet"}, "TERM=xterm", false},
      {"TERM=dumb", {}, "TERM=dumb", false},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    std::vector<std::string> arguments = {"flux", "--input", "a", "--bytes", "100000000"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    TEnfant rzq(arguments, TVers::Tube, TVers::Terminal,
                TDepart{.Variables = {c.Terminal}, .Ignores = {}, .Entree = -1});
    if (c.Vue) {
      ASSERT_TRUE(rzq.LireJusqua([&] { return ProgressionVue(rzq.TexteTerminal); }))
          << "attendu : la ligne d'avancement ; terminal : " << rzq.TexteTerminal;
    } else {
      // The stream flows (it is read meanwhile) for several of the line's
      // periods; this wait only lets a wrongly shown line appear.
      ASSERT_TRUE(rzq.LireJusqua([&] { return rzq.SecondesDepuisDebut() >= 1.0; }));
      ASSERT_FALSE(rzq.TexteSortie.empty());
    }
    rzq.Signaler(SIGINT);
    EXPECT_EQ(rzq.Attendre(), 130);
    EXPECT_EQ(ProgressionVue(rzq.TexteTerminal), c.Vue) << rzq.TexteTerminal;
    EXPECT_EQ(Ecran(rzq.TexteTerminal), (TLignes{"rzq flux : " + kArret, ""}));
    EXPECT_EQ(rzq.TexteSortie.find(" % - "), std::string::npos);
  }
}

// The rates that the progress line showed in texte, in order, in Mo/s
// (whatever unit each was shown in): each number, with its decimal comma,
// just before a rate's unit. (Read by hand: std::regex draws a false
// maybe-uninitialized warning from g++ 12 under the sanitizers.)
std::vector<double> Debits(const std::string& texte) {
  struct TUnite {
    const char* Nom;
    double Facteur;
  };
  static constexpr TUnite kUnites[] = {
      {" octets/s", 1e-6}, {" ko/s", 1e-3}, {" Mo/s", 1}, {" Go/s", 1e3}};
  std::vector<std::pair<std::size_t, double>> trouves;  // where, the rate
  for (const TUnite& u : kUnites) {
    for (std::size_t p = texte.find(u.Nom); p != std::string::npos; p = texte.find(u.Nom, p + 1)) {
      std::size_t debut = p;
      while (debut > 0 && (std::isdigit(static_cast<unsigned char>(texte[debut - 1])) != 0 ||
                           texte[debut - 1] == ',')) {
        --debut;
      }
      if (debut == p) continue;
      std::string nombre = texte.substr(debut, p - debut);
      std::replace(nombre.begin(), nombre.end(), ',', '.');
      trouves.emplace_back(p, std::stod(nombre) * u.Facteur);
    }
  }
  std::sort(trouves.begin(), trouves.end());
  std::vector<double> debits;
  for (const auto& [ou, debit] : trouves) debits.push_back(debit);
  return debits;
}

// A stop (SIGSTOP for 3 s, then SIGCONT) is not counted as work: the rate
// drawn after it stays near the one drawn before, where counting the pause
// would divide it by about four.
TEST(ProgressionTest, RateDoesNotCountAStop) {
  TEnfant rzq(ArgumentsAutotest(), TVers::Fichier, TVers::Terminal);
  ASSERT_TRUE(rzq.LireJusqua(
      [&] { return ProgressionVue(rzq.TexteTerminal) && rzq.SecondesDepuisDebut() >= 1.0; }));
  const double avant = Debits(rzq.TexteTerminal).back();
  rzq.Signaler(SIGSTOP);
  ::sleep(3);
  const std::size_t deja = rzq.TexteTerminal.size();
  rzq.Signaler(SIGCONT);
  // The second drawing after the stop: by then the pause is known.
  ASSERT_TRUE(rzq.LireJusqua([&] { return Debits(rzq.TexteTerminal.substr(deja)).size() >= 2; }));
  const double apres = Debits(rzq.TexteTerminal.substr(deja)).at(1);
  std::cout << "rate before the stop " << avant << " Mo/s, after " << apres << " Mo/s\n";
  EXPECT_GT(apres, avant / 2);
  rzq.Signaler(SIGINT);
  EXPECT_EQ(rzq.Attendre(), 130);
}

// SIGQUIT, or a SIGINT sent again once the same-request delay has passed
// (which ends the process at once), never leave the progress line on the
// screen. The second SIGINT goes to a run blocked reading a pipe that stays
// empty, which the first cannot stop.
TEST(ProgressionTest, SignalsThatEndAtOnceEraseTheLine) {
  int tube[2] = {-1, -1};
  ASSERT_EQ(::pipe(tube), 0);
  const std::vector<std::string> autotest = ArgumentsAutotest();
  const std::vector<std::string> fluxBloque = {"flux", "--file", "-"};
  // Beyond rzq's same-request delay (500 ms, cli/ArretSignal.h).
  constexpr auto kPlusTard = std::chrono::milliseconds(800);
  // The line of an endless input has no share done: its volume shows.
  const auto vue = [](const std::string& t) {
    return ProgressionVue(t) || t.find("clairs chiffrés") != std::string::npos;
  };
  const std::tuple<std::vector<std::string>, std::vector<int>, int> cas[] = {
      {autotest, {SIGQUIT}, 1000 + SIGQUIT},
      {fluxBloque, {SIGINT, SIGINT}, 1000 + SIGINT},
  };
  for (const auto& [arguments, signaux, attendu] : cas) {
    SCOPED_TRACE(signaux.size());
    TEnfant rzq(arguments, TVers::Fichier, TVers::Terminal,
                TDepart{.Variables = {}, .Ignores = {}, .Entree = tube[0]});
    ASSERT_TRUE(rzq.LireJusqua([&] { return vue(rzq.TexteTerminal); }));
    for (std::size_t i = 0; i < signaux.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(kPlusTard);
      rzq.Signaler(signaux[i]);
    }
    EXPECT_EQ(rzq.Attendre(), attendu);
    const TLignes ecran = Ecran(rzq.TexteTerminal);
    EXPECT_EQ(ecran.back(), "") << rzq.TexteTerminal;
    EXPECT_EQ(std::count_if(ecran.begin(), ecran.end(), vue), 0) << rzq.TexteTerminal;
  }
  ::close(tube[0]);
  ::close(tube[1]);
}

// rzq speed counts only the time the measure ran: stopped again and again
// (SIGSTOP, then SIGCONT), it reports no more encryption and decryption time
// than the processor time the whole process used.
TEST(VitesseArretTest, StopsAreNotCountedAsWork) {
  TEnfant rzq({"speed", "--seconds", "0.3", "--method", "1", "--no-secure", "--json"}, TVers::Tube,
              TVers::Tube);
  const pid_t pid = rzq.Processus();
  std::atomic<bool> fini{false};
  std::thread arrets([&] {
    while (!fini.load()) {
      ::kill(pid, SIGSTOP);
      ::usleep(150'000);
      ::kill(pid, SIGCONT);
      ::usleep(50'000);
    }
  });
  rzq.LireJusqua([] { return false; });  // to the end of its outputs
  fini.store(true);
  arrets.join();
  ASSERT_EQ(rzq.Attendre(), 0) << rzq.TexteErreurs;
  const auto ligne = [&](const std::string& cle) {
    const auto debut = rzq.TexteSortie.find("\"" + cle + "\":");
    EXPECT_NE(debut, std::string::npos) << cle << " in " << rzq.TexteSortie;
    return std::stod(rzq.TexteSortie.substr(debut + cle.size() + 3));
  };
  const double octets = ligne("plain_bytes");
  const double secondes = octets / ligne("encode_mb_s") / 1e6 + octets / ligne("decode_mb_s") / 1e6;
  std::cout << "speed stopped 3/4 of the time: measured " << secondes << " s, processor "
            << rzq.SecondesProcesseur << " s\n";
  EXPECT_GE(secondes, 0.3);
  EXPECT_LE(secondes, rzq.SecondesProcesseur);
}

}  // namespace
