// The file tester's run without a window: the comparison, the log and its
// order against the window's hooks, the verdicts and the error paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "AidesTest.h"
#include "FluxMemoire.h"
#include "RZQFileRun.h"
#include "RZQTools.h"

namespace rzq {
namespace {

using test::JournalComplet;
using test::JournalErreurOuverture;
using test::kFin;
using test::kInitialisation;
using test::kSeparateur;

// ComparerFlux -----------------------------------------------------------------

struct TCasComparaison {
  const char* Nom;
  std::string A;
  std::string B;
  bool Identiques;
};

// Takes s by value, so the caller's bytes stay intact. Flipping one bit keeps the length and is
// sure to change that byte; position must be below s.size().
std::string Modifie(std::string s, std::size_t position) {
  s[position] = static_cast<char>(s[position] ^ 0x01);
  return s;
}

TEST(FileTesterComparerFlux, DecidesLikeAByteByByteComparison) {
  // 786,437 bytes: three blocks of 262,144 and a tail of 5. The change at kGrand - 3 falls in that
  // tail, so a comparison that stopped after the full blocks would miss it.
  constexpr std::size_t kGrand = (std::size_t{1} << 18) * 3 + 5;  // several read chunks
  const std::string g = test::OctetsAleatoires(kGrand);
  const std::string bloc = g.substr(0, std::size_t{1} << 18);  // exactly one chunk
  const TCasComparaison cas[] = {
      {"both at their end", "", "", true},
      {"same bytes", "abc", "abc", true},
      {"one byte more", "abc", "abcd", false},
      {"one byte fewer", "abcd", "abc", false},
      {"first byte changed", "abc", "xbc", false},
      {"last byte changed", "abc", "abd", false},
      {"empty against one byte", "", "a", false},
      {"large, same", g, g, true},
      {"large, one byte more", g, g + "z", false},
      {"large, one byte fewer", g, g.substr(0, kGrand - 1), false},
      {"large, changed in a later chunk", g, Modifie(g, kGrand - 3), false},
      {"one chunk exactly, same", bloc, bloc, true},
      {"one chunk against one more", bloc, bloc + "z", false},
  };
  for (const auto& c : cas) {
    std::istringstream a(c.A);
    std::istringstream b(c.B);
    EXPECT_EQ(ComparerFlux(a, b), c.Identiques) << c.Nom;
    // Fresh streams again, since the first comparison has moved the read positions. Swapping the
    // arguments makes the shorter input come once on each side.
    std::istringstream b2(c.B);
    std::istringstream a2(c.A);
    EXPECT_EQ(ComparerFlux(b2, a2), c.Identiques) << c.Nom << " (swapped)";
  }
}

TEST(FileTesterComparerFlux, ComparesFromTheCurrentPositionsOfMemoryStreams) {
  TFluxMemoire a;
  TFluxMemoire b;
  // The prefixes are 3 bytes and 1 byte long, so only a comparison that starts at each stream's
  // own read position finds equal tails.
  a << "AAAsame tail";
  b << "Bsame tail";
  a.seekg(3);
  b.seekg(1);
  EXPECT_TRUE(ComparerFlux(a, b));
  // Reading to the end may leave failure flags, and seekg does nothing on a stream that has
  // failed, so they are cleared first.
  a.clear();
  b.clear();
  // From position 2, a gives "Asame tail" while b gives "same tail": they differ in the first byte
  // and in length.
  a.seekg(2);
  b.seekg(1);
  EXPECT_FALSE(ComparerFlux(a, b));
}

// The run ------------------------------------------------------------------------

constexpr const char* kAvantDebut = "<bouton désactivé>";
constexpr const char* kApresLiberation = "<bouton activé>";

// The displayed log lines, with the moments of the window's hooks among them.
struct TJournal {
  // Log lines and hook markers share one list in order of arrival, so a single equality check
  // covers both the text and the moment of each hook. No lock guards it: the callbacks must not
  // run at the same time.
  std::vector<std::string> Lignes;
  // The returned function keeps a pointer to this journal, which must outlive the run. One text
  // may hold several lines: "\nOK" adds an empty line and then "OK", while a final line break adds
  // nothing more.
  TTrace Trace() {
    return [this](const std::string& texte) {
      std::istringstream morceaux(texte);
      for (std::string ligne; std::getline(morceaux, ligne);)
        Lignes.push_back(test::MasquerTemps(ligne));
    };
  }
  TEtapesRun Etapes() {
    return {.AvantDebut = [this] { Lignes.push_back(kAvantDebut); },
            .ApresLiberation = [this] { Lignes.push_back(kApresLiberation); }};
  }
};

// The displayed log with the hook moments where the run must call them.
std::vector<std::string> AvecEtapes(std::vector<std::string> lignes) {
  // Index 2 is just after the initialisation line and the separator. The list must hold at least
  // those two lines, or the insertion point would lie past its end.
  lignes.insert(lignes.begin() + 2, kAvantDebut);
  lignes.push_back(kApresLiberation);
  return lignes;
}

TEST(FileTesterRun, RoundTripsFilesWithTheOkLog) {
  test::TDossierTemporaire dossier;
  const std::pair<const char*, std::string> fichiers[] = {
      {"vide", ""},
      {"un octet", "\x7f"},
      {"aleatoire", test::OctetsAleatoires(100'000)},
      {"toutes les valeurs",
       [] {
         std::string s;
         // The cast keeps the low eight bits, so the 256 byte values come round 16 times, zero
         // bytes and line breaks included.
         for (int i = 0; i < 4096; ++i) s.push_back(static_cast<char>(i));
         return s;
       }()},
  };
  for (const auto& [nom, octets] : fichiers) {
    TJournal journal;
    EXPECT_TRUE(TesterFichier(dossier.Fichier(nom, octets), journal.Trace(), journal.Etapes()))
        << nom;
    EXPECT_EQ(journal.Lignes, AvecEtapes(JournalComplet(true))) << nom;
  }
}

// The trace is called from inside the run, which lets the test change the file at a known step
// without a second thread.
TEST(FileTesterRun, FileChangedBetweenThePassesGivesTheEchecVerdict) {
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("change", test::OctetsAleatoires(5000));
  TJournal journal;
  const TTrace trace = journal.Trace();
  // The file grows by one byte once it has been encrypted.
  const auto ajouterUnOctet = [&](const std::string& ligne) {
    trace(ligne);
    // Searching back from position 0 can only match a prefix. The temporary stream closes at the
    // end of the statement, so the byte is in the file before the run goes on: 5,001 bytes to
    // compare with the 5,000 encrypted.
    if (ligne.rfind("2 - ", 0) == 0) std::ofstream(chemin, std::ios::binary | std::ios::app) << 'z';
  };
  // A difference is a result, returned as false; an exception here would fail the test.
  EXPECT_FALSE(TesterFichier(chemin, ajouterUnOctet, journal.Etapes()));
  EXPECT_EQ(journal.Lignes, AvecEtapes(JournalComplet(false)));
}

struct TCasErreur {
  const char* Nom;
  std::string Chemin;
  std::string Message;
  // Expected log without the hook markers, which VerifierErreur adds.
  std::vector<std::string> Journal;
};

void VerifierErreur(const TCasErreur& c) {
  TJournal journal;
  try {
    TesterFichier(c.Chemin, journal.Trace(), journal.Etapes());
    // Records the failure without leaving the function, so the log is still checked below.
    ADD_FAILURE() << c.Nom << ": no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), c.Message) << c.Nom;
  }
  // Both markers are expected after an error too: the run must write its closing lines and call
  // ApresLiberation last, before the exception reaches the caller.
  EXPECT_EQ(journal.Lignes, AvecEtapes(c.Journal)) << c.Nom;
}

TEST(FileTesterRun, FileThatCannotBeOpenedOrReadEndsThroughTheCleanUp) {
  test::TDossierTemporaire dossier;
  const std::string absent = dossier.Dossier() + "/absent";
  // The first read belongs to step 1, so the lines of steps 2 and 3 must be missing.
  const std::vector<std::string> apresLigne1 = {
      kInitialisation, kSeparateur, "1 - Chiffrement du fichier dans un flux en mémoire",
      kSeparateur, kFin};
  const TCasErreur cas[] = {
      {"empty name", "", "Impossible d'ouvrir le fichier «  » : No such file or directory",
       JournalErreurOuverture()},
      {"missing file", absent,
       "Impossible d'ouvrir le fichier « " + absent + " » : No such file or directory",
       JournalErreurOuverture()},
      {"directory", dossier.Dossier(),
       "Impossible d'ouvrir le fichier « " + dossier.Dossier() + " » : Is a directory",
       JournalErreurOuverture()},
      // Opens, then fails on the first read with an input/output error.
      {"read error", "/proc/self/mem", "Erreur de lecture du fichier « /proc/self/mem »",
       apresLigne1},
  };
  for (const auto& c : cas) VerifierErreur(c);
}

TEST(FileTesterRun, FileWithoutTheRightToReadIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("secret", "abc");
  ::chmod(chemin.c_str(), 0);
  VerifierErreur({"no right to read", chemin,
                  "Impossible d'ouvrir le fichier « " + chemin + " » : Permission denied",
                  JournalErreurOuverture()});
}

TEST(FileTesterRun, PipeThatCannotBeReadAgainIsAnErrorNotAVerdict) {
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Dossier() + "/tube";
  ASSERT_EQ(::mkfifo(chemin.c_str(), 0600), 0);
  // Opening a pipe for writing waits for a reader, so it needs its own thread; the run's opening
  // for reading releases it.
  std::thread ecrivain([&] { std::ofstream(chemin, std::ios::binary) << "abc"; });
  // All three step lines are present: the bytes pass once through the pipe, and the error comes
  // only when the comparison needs them from the start again.
  const std::vector<std::string> journal = {
      kInitialisation,
      kSeparateur,
      "1 - Chiffrement du fichier dans un flux en mémoire",
      "2 - Déchiffrement du fichier dans un autre flux en mémoire",
      "3 - Comparaison du flux obtenu avec le fichier fourni",
      kSeparateur,
      kFin};
  VerifierErreur({"pipe", chemin,
                  "Impossible de relire le fichier « " + chemin + " » depuis son début", journal});
  // Destroying a thread object that is still joinable would end the whole program.
  ecrivain.join();
}

// A stop asked at each step: the stop line where the run stood, then the
// separator and the closing line; it leaves as EInterruption, not as an error.
TEST(FileTesterRun, StopWritesTheStopLineThenTheCleanUp) {
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("moyen", test::OctetsAleatoires(300'000));
  const std::string arret = "Test interrompu à la demande de l'utilisateur";
  const std::vector<std::string> etapes = {
      "1 - Chiffrement du fichier dans un flux en mémoire",
      "2 - Déchiffrement du fichier dans un autre flux en mémoire",
      "3 - Comparaison du flux obtenu avec le fichier fourni"};
  // Stopped before the run, then at each step's line.
  for (std::size_t point = 0; point <= etapes.size(); ++point) {
    TJournal journal;
    TProgression progression;
    // Point 0 stops before the call; points 1 to 3 stop from the trace, at the line etapes[point -
    // 1].
    if (point == 0) progression.Arreter();
    const TTrace trace = journal.Trace();
    const auto arreterALaLigne = [&](const std::string& ligne) {
      // Recorded before the stop is asked, so the line of the step where it happens stays in the
      // log.
      trace(ligne);
      if (point > 0 && ligne == etapes[point - 1]) progression.Arreter();
    };
    EXPECT_THROW(TesterFichier(chemin, arreterALaLigne, journal.Etapes(), &progression),
                 EInterruption)
        << point;
    std::vector<std::string> attendu = {kInitialisation, kSeparateur};
    attendu.insert(attendu.end(), etapes.begin(), etapes.begin() + static_cast<long>(point));
    attendu.insert(attendu.end(), {arret, kSeparateur, kFin});
    EXPECT_EQ(journal.Lignes, AvecEtapes(attendu)) << point;
  }
}

// A whole run reports its file's size three times: encrypted, decrypted,
// compared.
TEST(FileTesterRun, ProgressCountsEveryPass) {
  test::TDossierTemporaire dossier;
  const std::size_t taille = 700'000;
  const std::string chemin = dossier.Fichier("moyen", test::OctetsAleatoires(taille));
  TJournal journal;
  TProgression progression;
  std::vector<uint64_t> faits;  // at each step's line
  const TTrace trace = journal.Trace();
  // No hooks are given here: the run must do without them.
  EXPECT_TRUE(TesterFichier(
      chemin,
      [&](const std::string& ligne) {
        trace(ligne);
        // Read while the line is being written, so it gives the units done before that step
        // starts.
        faits.push_back(progression.UnitesFaites());
      },
      {}, &progression));
  EXPECT_EQ(progression.UnitesTotales(), 3 * taille);
  EXPECT_EQ(progression.UnitesFaites(), 3 * taille);
  EXPECT_DOUBLE_EQ(progression.Part(), 1.0);
  // Lines: initialisation, separator, then the three steps.
  ASSERT_GE(faits.size(), 5u);
  // Indexes 2 to 4 must read 0, 700,000 and 1,400,000: each pass is fully counted before the next
  // is announced. The outer parentheses keep the commas in the braces from splitting the macro's
  // arguments.
  EXPECT_EQ((std::vector<uint64_t>(faits.begin() + 2, faits.begin() + 5)),
            (std::vector<uint64_t>{0, taille, 2 * taille}));
}

}  // namespace
}  // namespace rzq
