// A running rzq dumped as root dumps it (gcore, from gdb, which leaves out
// the mappings excluded from dumps as the kernel's crash cores do): its core
// holds no 256-byte window with every byte value once (a grid, an index, a
// table or a composed walk) but those of the system's public tables, found
// in the files it maps, and no stretch of the file under test. Its secrets
// are locked (VmLck), and another process of its user can read neither its
// environment nor its memory.
//
// rzq runs mid-run: the self-test in its first byte test with its decoder's
// thread, the file test with both passes under way. Each wait is bounded
// generously and says what it awaited. Not in the sanitizer builds, where rzq
// stays readable for LeakSanitizer and gcore would meet the shadow memory.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CopieAtteignable.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kAttente = 120s;  // for any step of rzq or gdb on a busy machine

std::string LireFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The number on the line of /proc/PID/<fichier> that starts with champ, or -1.
long long Champ(qint64 pid, const char* fichier, const std::string& champ) {
  std::istringstream lignes(LireFichier("/proc/" + std::to_string(pid) + "/" + fichier));
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (ligne.rfind(champ, 0) == 0) return std::stoll(ligne.substr(champ.size()));
  }
  return -1;
}

// rzq running with its standard output on a pipe; killed and waited for
// however the test ends.
class TRzqEnCours {
 public:
  explicit TRzqEnCours(const QStringList& arguments, bool commeNobody = false) {
    if (commeNobody) {
      Copie.emplace(RZQ_EXECUTABLE);
      Processus.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                             Copie->Chemin()} +
                                     arguments);
    } else {
      Processus.start(RZQ_EXECUTABLE, arguments);
    }
    Processus.waitForStarted(-1);
  }
  ~TRzqEnCours() {
    Processus.kill();
    Processus.waitForFinished(-1);
  }
  TRzqEnCours(const TRzqEnCours&) = delete;
  TRzqEnCours& operator=(const TRzqEnCours&) = delete;

  qint64 Pid() const { return Processus.processId(); }

  // True once a line of standard output starts with debut; false when rzq
  // ends or kAttente passes first.
  bool AttendreLigne(const std::string& debut) {
    const auto limite = std::chrono::steady_clock::now() + kAttente;
    while (std::chrono::steady_clock::now() < limite) {
      while (Processus.canReadLine()) {
        if (Processus.readLine().toStdString().rfind(debut, 0) == 0) return true;
      }
      if (Processus.state() != QProcess::Running) return false;
      Processus.waitForReadyRead(1000);
    }
    return false;
  }

  // True once the field of /proc/PID/fichier reaches au moins; false when rzq
  // ends or kAttente passes first.
  bool AttendreChamp(const char* fichier, const std::string& champ, long long auMoins) {
    const auto limite = std::chrono::steady_clock::now() + kAttente;
    while (std::chrono::steady_clock::now() < limite) {
      if (Champ(Pid(), fichier, champ) >= auMoins) return true;
      if (Processus.state() != QProcess::Running) return false;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

 private:
  // As nobody, a copy that nobody can reach, removed after the process ends.
  std::optional<rzq::test::TCopieAtteignable> Copie;
  QProcess Processus;
};

// The process's core as gcore writes it, in dossier; empty when gcore failed.
std::string Vider(qint64 pid, const QString& dossier) {
  QProcess gcore;
  gcore.setProcessChannelMode(QProcess::MergedChannels);
  gcore.start("gcore", {"-o", dossier + "/core", QString::number(pid)});
  if (!gcore.waitForFinished(std::chrono::milliseconds(kAttente).count())) {
    gcore.kill();
    gcore.waitForFinished(-1);
    ADD_FAILURE() << "gcore n'a pas fini en " << kAttente.count() << " s";
    return {};
  }
  const std::string core = LireFichier((dossier + "/core." + QString::number(pid)).toStdString());
  if (core.empty()) ADD_FAILURE() << "gcore : " << gcore.readAll().toStdString();
  return core;
}

// The files the process maps, from /proc/PID/maps.
std::set<std::string> FichiersMappes(qint64 pid) {
  std::set<std::string> fichiers;
  std::istringstream lignes(LireFichier("/proc/" + std::to_string(pid) + "/maps"));
  for (std::string ligne; std::getline(lignes, ligne);) {
    const auto barre = ligne.find(" /");
    if (barre != std::string::npos) fichiers.insert(ligne.substr(barre + 1));
  }
  return fichiers;
}

// The distinct 256-byte windows of octets that hold every byte value once.
std::set<std::string> Permutations(const std::string& octets) {
  std::set<std::string> trouvees;
  std::array<int, 256> comptes{};
  int distinctes = 0;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (comptes[static_cast<uint8_t>(octets[i])]++ == 0) ++distinctes;
    if (i >= 256 && --comptes[static_cast<uint8_t>(octets[i - 256])] == 0) --distinctes;
    if (distinctes == 256) trouvees.insert(octets.substr(i - 255, 256));
  }
  return trouvees;
}

// The windows of the core that no file the process maps holds: the grids,
// indexes, tables and walks of the process itself.
std::vector<std::string> PermutationsPropres(const std::string& core,
                                             const std::set<std::string>& fichiers) {
  std::vector<std::string> propres;
  const std::set<std::string> trouvees = Permutations(core);
  std::vector<std::string> contenus;
  if (!trouvees.empty()) {
    for (const std::string& f : fichiers) contenus.push_back(LireFichier(f));
  }
  for (const std::string& p : trouvees) {
    if (std::none_of(contenus.begin(), contenus.end(),
                     [&](const std::string& c) { return c.find(p) != std::string::npos; })) {
      propres.push_back(p);
    }
  }
  return propres;
}

// How many places of the core hold one of the 32-byte stretches that start
// every 4 KiB of the file: any buffer of its bytes holds several.
std::size_t CopiesDuFichier(const std::string& core, const std::string& fichier) {
  constexpr std::size_t kLongueur = 32, kPas = 4096;
  const auto cle = [](const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> 40);  // 24 bits
  };
  std::vector<bool> filtre(std::size_t{1} << 24);
  std::set<std::string> morceaux;
  for (std::size_t k = 0; k + kLongueur <= fichier.size(); k += kPas) {
    filtre[cle(fichier.data() + k)] = true;
    morceaux.insert(fichier.substr(k, kLongueur));
  }
  std::size_t copies = 0;
  for (std::size_t i = 0; i + kLongueur <= core.size(); ++i) {
    if (filtre[cle(core.data() + i)] && morceaux.count(core.substr(i, kLongueur)) == 1) ++copies;
  }
  return copies;
}

// Skips the test in the sanitizer builds.
bool SansSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}

class VidageTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!SansSanitizer()) GTEST_SKIP() << "sanitizers : rzq reste lisible pour LeakSanitizer";
    if (geteuid() != 0) {
      GTEST_SKIP() << "gcore doit être root : rzq refuse d'être lu par les processus de son "
                      "utilisateur";
    }
    ASSERT_TRUE(Dossier.isValid());
  }

  // The core's own windows and copies of fichier, checked.
  void VerifierVidage(TRzqEnCours& rzq, const std::string& fichier = {}) {
    const qint64 pid = rzq.Pid();
    EXPECT_GT(Champ(pid, "status", "VmLck:"), 0) << "rien de verrouillé";
    const std::set<std::string> fichiers = FichiersMappes(pid);
    const std::string core = Vider(pid, Dossier.path());
    ASSERT_FALSE(core.empty());
    EXPECT_EQ(PermutationsPropres(core, fichiers).size(), 0u)
        << "fenêtres de 256 octets tous distincts dans le vidage de " << core.size() << " octets";
    if (!fichier.empty()) {
      EXPECT_EQ(CopiesDuFichier(core, fichier), 0u) << "copies de morceaux du fichier";
    }
  }

  QTemporaryDir Dossier;
};

TEST_F(VidageTest, SelfTestMidRunLeavesNoKeyInItsCore) {
  TRzqEnCours rzq({"selftest", "--series", "50", "--iterations", "10000000", "--quiet"});
  ASSERT_TRUE(rzq.AttendreLigne("Test 1:")) << "la ligne du premier test";
  ASSERT_TRUE(rzq.AttendreChamp("status", "Threads:", 2)) << "le fil du décodeur";
  VerifierVidage(rzq);
}

TEST_F(VidageTest, FileTestMidRunLeavesNoKeyNorFileBytesInItsCore) {
  // 128 MiB of random bytes, so that each 32-byte stretch is the file's
  // own, and enough of them that the run is still under way when gdb stops it.
  std::string octets(std::size_t{128} << 20, '\0');
  std::mt19937_64 hasard(29);
  for (std::size_t i = 0; i < octets.size(); i += 8) {
    const uint64_t v = hasard();
    std::memcpy(octets.data() + i, &v, 8);
  }
  const std::string nom = Dossier.filePath("fichier").toStdString();
  std::ofstream(nom, std::ios::binary)
      .write(octets.data(), static_cast<std::streamsize>(octets.size()));
  TRzqEnCours rzq({"filetest", QString::fromStdString(nom), "--quiet"});
  ASSERT_TRUE(rzq.AttendreChamp("io", "rchar:", 8 << 20)) << "8 Mio lus du fichier";
  ASSERT_TRUE(rzq.AttendreChamp("status", "Threads:", 2)) << "le fil du décodeur";
  VerifierVidage(rzq, octets);
}

TEST(LectureTest, AnotherProcessOfItsUserCannotReadIt) {
  if (!SansSanitizer()) GTEST_SKIP() << "sanitizers : rzq reste lisible pour LeakSanitizer";
#if defined(RZQ_DEVELOPER_CORES)
  GTEST_SKIP() << "RZQ_DEVELOPER_CORES : rzq reste lisible par son utilisateur";
#endif
  // As root, both as the unprivileged user nobody: rzq, and the reader forked
  // here; otherwise both as this user.
  const bool root = geteuid() == 0;
  TRzqEnCours rzq({"selftest", "--series", "50", "--iterations", "10000000", "--quiet"}, root);
  ASSERT_TRUE(rzq.AttendreLigne("Test 1:")) << "la ligne du premier test";
  const std::string base = "/proc/" + std::to_string(rzq.Pid());
  for (const std::string fichier : {"/environ", "/mem", "/maps"}) {
    SCOPED_TRACE(fichier);
    const std::string chemin = base + fichier;
    const pid_t lecteur = fork();
    ASSERT_GE(lecteur, 0);
    if (lecteur == 0) {
      if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
        _exit(3);
      }
      const int d = open(chemin.c_str(), O_RDONLY);
      _exit(d >= 0 ? 2 : errno == EACCES ? 0 : 1);
    }
    int statut = 0;
    ASSERT_EQ(waitpid(lecteur, &statut, 0), lecteur);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0)
        << "statut " << statut << " (2 : ouvert, 1 : autre erreur, 3 : pas devenu nobody)";
  }
}

}  // namespace
