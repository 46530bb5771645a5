// The file tester's run without a window: the comparison, the log and its
// order against the window's hooks, the verdicts and the error paths.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "AidesTest.h"
#include "FichierTeste.h"
#include "FluxMemoire.h"
#include "RZQFileTestRun.h"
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
  // Printed with each failed expectation, since one loop runs the whole table.
  const char* Nom;
  std::string A;
  std::string B;
  bool Identiques;
};

// Works on its own copy and flips the lowest bit of one byte, so the result has the same length
// and differs from the source at exactly that place. The position must lie inside the string.
std::string Modifie(std::string s, std::size_t position) {
  s[position] = static_cast<char>(s[position] ^ 0x01);
  return s;
}

TEST(FileTesterComparerFlux, DecidesLikeAByteByByteComparison) {
  // 3 × 262,144 + 5 = 786,437 bytes: three full chunks and a short tail of five. The change at
  // kGrand - 3 therefore falls in that tail, after three chunks that compare equal.
  constexpr std::size_t kGrand = (std::size_t{1} << 18) * 3 + 5;  // several read chunks
  const std::string g = test::OctetsAleatoires(kGrand);
  // A length that is an exact multiple of the chunk puts the end of the data on a chunk boundary,
  // where a further read returns nothing.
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
    // The first comparison has consumed its streams, so the swapped one needs new ones. Both
    // orders count: with "abc" and "abcd", the stream that ends first is on the left once and on
    // the right once.
    std::istringstream b2(c.B);
    std::istringstream a2(c.A);
    EXPECT_EQ(ComparerFlux(b2, a2), c.Identiques) << c.Nom << " (swapped)";
  }
}

TEST(FileTesterComparerFlux, ComparesFromTheCurrentPositionsOfMemoryStreams) {
  TFluxMemoire a;
  TFluxMemoire b;
  a << "AAAsame tail";
  b << "Bsame tail";
  // Skips "AAA" here and "B" in the other stream. What remains is "same tail" on both sides,
  // although the positions and the total lengths differ.
  a.seekg(3);
  b.seekg(1);
  EXPECT_TRUE(ComparerFlux(a, b));
  // The comparison above read to the end, which can leave a stream in a failed state, and seekg
  // does not move a failed stream. The state is cleared before the streams are repositioned.
  a.clear();
  b.clear();
  // One byte earlier than before: a now yields "Asame tail" against "same tail", so the same
  // contents must compare as different.
  a.seekg(2);
  b.seekg(1);
  EXPECT_FALSE(ComparerFlux(a, b));
}

// The run ------------------------------------------------------------------------

constexpr const char* kAvantDebut = "<bouton désactivé>";
// The markers go into the same vector as the log lines, so a single equality check covers the
// moment of each hook as well as the text.
constexpr const char* kApresLiberation = "<bouton activé>";

// The displayed log lines, with the moments of the window's hooks among them.
struct TJournal {
  // The hooks and the trace hold a pointer to this object, so it must stay in place and outlive
  // the run that calls them.
  std::vector<std::string> Lignes;
  // One call may carry several lines: the text is cut at its newlines and each piece is masked
  // before it is stored, which makes it comparable with the fixed expected lines.
  TTrace Trace() {
    return [this](const std::string& texte) {
      std::istringstream morceaux(texte);
      // getline gives no extra piece for a final newline and none at all for an empty text, so
      // neither adds a blank entry.
      for (std::string ligne; std::getline(morceaux, ligne);)
        Lignes.push_back(test::Masquer(ligne));
    };
  }
  TEtapesRun Etapes() {
    return {.AvantDebut = [this] { Lignes.push_back(kAvantDebut); },
            .ApresLiberation = [this] { Lignes.push_back(kApresLiberation); }};
  }
};

// The displayed log with the hook moments where the run must call them.
std::vector<std::string> AvecEtapes(std::vector<std::string> lignes) {
  // Index 2 comes just after the initialisation line and the separator, so the list needs at least
  // two lines. {init, separator, step 1, separator, end} becomes {init, separator, disabled, step
  // 1, separator, end, enabled}.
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
         // The cast keeps the low eight bits, so 4096 turns go through the 256 byte values 16
         // times, zero and the newline characters included.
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

// The file is changed once it has been encrypted, before the comparison reads
// it again: only a change of its bytes is an error, and it is no verdict.
TEST(FileTesterRun, FileChangedBetweenThePassesIsAnErrorNotAVerdict) {
  const std::string octets = test::OctetsAleatoires(5000);
  struct TCas {
    const char* Nom;
    std::string Nouveau;  // the file's bytes during the comparison
  };
  const TCas cas[] = {
      {"grown by one byte", octets + "z"},
      {"shrunk by one byte", octets.substr(0, octets.size() - 1)},
      {"same length, one byte changed", Modifie(octets, 2500)},
      {"same length, last byte changed", Modifie(octets, octets.size() - 1)},
      {"rewritten with the same bytes", octets},
  };
  const std::vector<std::string> journalErreur = {
      kInitialisation,
      kSeparateur,
      "1 - Chiffrement du fichier dans un flux en mémoire",
      "2 - Déchiffrement du fichier dans un autre flux en mémoire",
      "3 - Comparaison du flux obtenu avec le fichier fourni",
      kSeparateur,
      kFin};
  for (const auto& c : cas) {
    test::TDossierTemporaire dossier;
    const std::string chemin = dossier.Fichier("change", octets);
    TJournal journal;
    const TTrace trace = journal.Trace();
    // The run calls its trace synchronously, which makes the step line a precise point at which to
    // change the file. The line is recorded first, so the log stays complete.
    const auto changer = [&](const std::string& ligne) {
      trace(ligne);
      // rfind with a start of 0 can match at the beginning alone, which makes this a prefix test.
      if (ligne.rfind("2 - ", 0) == 0) {
        // The temporary stream is destroyed at the end of this statement, so the new bytes are
        // written out and the file closed before the run continues. Truncating first is what lets
        // the 4,999-byte case really shrink the file.
        std::ofstream(chemin, std::ios::binary | std::ios::trunc)
            .write(c.Nouveau.data(), static_cast<std::streamsize>(c.Nouveau.size()));
      }
    };
    // The rewrite touches the file's modification time but leaves its bytes as they were, so the
    // run must still succeed with the full log.
    if (c.Nouveau == octets) {
      EXPECT_TRUE(TesterFichier(chemin, changer, journal.Etapes())) << c.Nom;
      EXPECT_EQ(journal.Lignes, AvecEtapes(JournalComplet(true))) << c.Nom;
      continue;
    }
    try {
      TesterFichier(chemin, changer, journal.Etapes());
      ADD_FAILURE() << c.Nom << ": no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(),
                "Le fichier « " + chemin + " » a changé entre le chiffrement et la comparaison")
          << c.Nom;
    }
    // Checked after the exception has been caught: the closing lines and the second hook must be
    // there even though the run ended by throwing.
    EXPECT_EQ(journal.Lignes, AvecEtapes(journalErreur)) << c.Nom;
  }
}

// Journal holds the log without the hook markers; VerifierErreur adds them before comparing.
struct TCasErreur {
  const char* Nom;
  std::string Chemin;
  std::string Message;
  std::vector<std::string> Journal;
};

// Passes when the run throws an Exception with exactly this message and leaves exactly this log.
// An exception of another type is not caught here and fails the test in the framework.
void VerifierErreur(const TCasErreur& c) {
  TJournal journal;
  try {
    TesterFichier(c.Chemin, journal.Trace(), journal.Etapes());
    ADD_FAILURE() << c.Nom << ": no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.what(), c.Message) << c.Nom;
  }
  EXPECT_EQ(journal.Lignes, AvecEtapes(c.Journal)) << c.Nom;
}

// A Unix socket bound to chemin; closed, and its name left, when the object goes.
struct TSocket {
  explicit TSocket(const std::string& chemin) : Descripteur(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // copy writes no terminating zero. The structure starts zeroed and the last byte is left out
    // of the copy, so the path stays terminated.
    chemin.copy(adresse.sun_path, sizeof adresse.sun_path - 1);
    // Binding is what creates the name in the file system. The result is kept in a member because
    // a fatal assertion cannot be used in a constructor; the test asserts it afterwards.
    Liee = ::bind(Descripteur, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
  }
  ~TSocket() { ::close(Descripteur); }
  int Descripteur;
  bool Liee;
};

// Bad inputs, each with its message and the log it leaves. What cannot pass or
// cannot be opened is refused before the first step line.
TEST(FileTesterRun, BadInputsEndThroughTheCleanUpWithTheirMessage) {
  test::TDossierTemporaire dossier;
  const std::string d = dossier.Dossier();
  const std::string absent = d + "/absent";
  const std::string tube = d + "/tube";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);  // no writer: opening it must not wait
  const TSocket socket(d + "/socket");
  ASSERT_TRUE(socket.Liee);
  // 0xFF cannot occur in UTF-8, and 0xC3 needs a continuation byte that "(" is not. The messages
  // must therefore show both as \xFF and \xC3 and keep "(" as it is.
  const std::string pasUtf8 = dossier.Fichier("b\xff\xc3(", "abc");
  // For the case that opens but cannot be read: the first step line has already been written when
  // the error comes, unlike in the refusals at the open.
  const std::vector<std::string> apresLigne1 = {
      kInitialisation, kSeparateur, "1 - Chiffrement du fichier dans un flux en mémoire",
      kSeparateur, kFin};
  const std::string pasOrdinaire = " : le test doit pouvoir le lire deux fois du début à la fin";
  const TCasErreur cas[] = {
      {"empty name", "", "Impossible d'ouvrir le fichier «  » : aucun fichier ou dossier de ce nom",
       JournalErreurOuverture()},
      {"missing file", absent,
       "Impossible d'ouvrir le fichier « " + absent + " » : aucun fichier ou dossier de ce nom",
       JournalErreurOuverture()},
      {"missing file under a name that is not UTF-8", d + "/c\xff\xe9t\xc3\xa9",
       "Impossible d'ouvrir le fichier « " + d +
           "/c\\xFF\\xE9té » : aucun fichier ou dossier de ce nom",
       JournalErreurOuverture()},
      {"inside a regular file", pasUtf8 + "/x",
       "Impossible d'ouvrir le fichier « " + d +
           "/b\\xFF\\xC3(/x » : un élément du chemin n'est pas un dossier",
       JournalErreurOuverture()},
      {"directory", d, "Impossible d'ouvrir le fichier « " + d + " » : c'est un dossier",
       JournalErreurOuverture()},
      {"pipe", tube, "« " + tube + " » n'est pas un fichier ordinaire mais un tube" + pasOrdinaire,
       JournalErreurOuverture()},
      {"socket", d + "/socket",
       "« " + d + "/socket » n'est pas un fichier ordinaire mais une socket" + pasOrdinaire,
       JournalErreurOuverture()},
      {"character device", "/dev/zero",
       "« /dev/zero » n'est pas un fichier ordinaire mais un périphérique" + pasOrdinaire,
       JournalErreurOuverture()},
      // Opens, then fails on the first read with an input/output error.
      {"read error", "/proc/self/mem",
       "Erreur de lecture du fichier « /proc/self/mem » : erreur d'entrée-sortie", apresLigne1},
  };
  for (const auto& c : cas) VerifierErreur(c);
}

// A name that is not UTF-8 reaches the file byte for byte.
TEST(FileTesterRun, NameThatIsNotUtf8IsOpenedAsItsBytes) {
  test::TDossierTemporaire dossier;
  TJournal journal;
  EXPECT_TRUE(TesterFichier(dossier.Fichier("b\xff", "hi\n"), journal.Trace(), journal.Etapes()));
  EXPECT_EQ(journal.Lignes, AvecEtapes(JournalComplet(true)));
}

// 1 TiB of holes takes no disk; the run refuses it against this machine's real
// memory figures, before any stream grows.
TEST(FileTesterRun, FileTooLargeForTheMemoryIsRefusedAtTheOpen) {
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("creux", "");
  ASSERT_EQ(::truncate(chemin.c_str(), off_t{1} << 40), 0);
  // Fatal on purpose: with enough memory available the run would not be refused and would start
  // working through the whole 1 TiB.
  ASSERT_LT(MemoireDisponible(), MemoireNecessaire(uint64_t{1} << 40));
  TJournal journal;
  try {
    TesterFichier(chemin, journal.Trace(), journal.Etapes());
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    const std::string message = e.what();
    // The available amount depends on the machine, so the message is checked by its beginning and
    // its ending, leaving that figure out.
    const std::string debut = "Mémoire insuffisante pour tester le fichier « " + chemin +
                              " » : il faut environ 4,0 Tio, il y a ";
    EXPECT_EQ(message.rfind(debut, 0), 0u) << message;
    // The expected ending is 14 characters long, its leading space included.
    EXPECT_EQ(message.substr(message.size() - 14), " de disponible") << message;
  }
  EXPECT_EQ(journal.Lignes, AvecEtapes(JournalErreurOuverture()));
}

// The budget: four times the file plus the margin, and not one byte less.
TEST(FileTesterMemoire, RefusesAFileThatNeedsOneByteMoreThanTheBudget) {
  EXPECT_EQ(MemoireNecessaire(0), kMargeMemoire);
  EXPECT_EQ(MemoireNecessaire(1000), 4000 + kMargeMemoire);
  // Four times this value does not fit in 64 bits. The result must stop at the maximum, since a
  // wrapped product would look like a small need and let a huge file through.
  EXPECT_EQ(MemoireNecessaire(std::numeric_limits<uint64_t>::max() / 2),
            std::numeric_limits<uint64_t>::max());
  // A budget exactly equal to the need is accepted; the refusals below start one byte under it.
  EXPECT_NO_THROW(VerifierMemoire("f", 1000, 4000 + kMargeMemoire));
  EXPECT_NO_THROW(VerifierMemoire("f", 0, kMargeMemoire));
  try {
    // The need and the budget differ by a single byte, which vanishes at one decimal: the message
    // shows 64,0 Mio for both.
    VerifierMemoire("f\xff", 1000, 4000 + kMargeMemoire - 1);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Mémoire insuffisante pour tester le fichier « f\\xFF » : il faut environ "
                 "64,0 Mio, il y a 64,0 Mio de disponible");
  }
  // An empty file still needs the whole margin.
  EXPECT_THROW(VerifierMemoire("f", 0, kMargeMemoire - 1), Exception);

  // The open applies it to the file's size.
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("mille", test::OctetsAleatoires(1000));
  EXPECT_NE(OuvrirFichierTeste(chemin, MemoireNecessaire(1000)), nullptr);
  EXPECT_THROW(OuvrirFichierTeste(chemin, MemoireNecessaire(1000) - 1), Exception);
}

TEST(FileTesterMemoire, SizesReadInBinaryUnitsWithADecimalComma) {
  // The cases sit on the unit changes: 1023 stays in bytes and 1024 becomes 1,0 Kio. The largest
  // value is one byte short of 16 Eio and rounds up to it.
  const std::pair<uint64_t, const char*> cas[] = {
      {0, "0 octets"},
      {1023, "1023 octets"},
      {1024, "1,0 Kio"},
      {1536, "1,5 Kio"},
      {uint64_t{64} << 20, "64,0 Mio"},
      {(uint64_t{4} << 40) + kMargeMemoire, "4,0 Tio"},
      {std::numeric_limits<uint64_t>::max(), "16,0 Eio"},
  };
  for (const auto& [octets, texte] : cas) EXPECT_EQ(TailleLisible(octets), texte) << octets;
}

TEST(FileTesterRun, FileWithoutTheRightToReadIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("secret", "abc");
  ::chmod(chemin.c_str(), 0);
  VerifierErreur({"no right to read", chemin,
                  "Impossible d'ouvrir le fichier « " + chemin + " » : permission refusée",
                  JournalErreurOuverture()});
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
    // A new object for each run, so that a stop asked in one cannot carry over to the next.
    TProgression progression;
    if (point == 0) progression.Arreter();
    const TTrace trace = journal.Trace();
    const auto arreterALaLigne = [&](const std::string& ligne) {
      trace(ligne);
      // The test on point comes first because point - 1 would wrap around at 0 and index far
      // outside the list.
      if (point > 0 && ligne == etapes[point - 1]) progression.Arreter();
    };
    EXPECT_THROW(TesterFichier(chemin, arreterALaLigne, journal.Etapes(), &progression),
                 EInterruption)
        << point;
    std::vector<std::string> attendu = {kInitialisation, kSeparateur};
    // The line that triggered the stop is itself in the log: point 2 expects steps 1 and 2, then
    // the stop line. At point 0 no step appears, but the opening lines and both hooks still do.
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
  // Both hooks are left empty here, which the run must accept.
  EXPECT_TRUE(TesterFichier(
      chemin,
      [&](const std::string& ligne) {
        trace(ligne);
        // Reads the count at the moment the line is written, from inside the run, so each entry
        // tells how much was done before that step.
        faits.push_back(progression.UnitesFaites());
      },
      {}, &progression));
  EXPECT_EQ(progression.UnitesTotales(), 3 * taille);
  EXPECT_EQ(progression.UnitesFaites(), 3 * taille);
  EXPECT_DOUBLE_EQ(progression.Part(), 1.0);
  // Lines: initialisation, separator, then the three steps.
  ASSERT_GE(faits.size(), 5u);
  // Each step line comes before its pass, so the counts are 0, 700,000 and 1,400,000; the third
  // pass then brings the total to 2,100,000.
  EXPECT_EQ((std::vector<uint64_t>(faits.begin() + 2, faits.begin() + 5)),
            (std::vector<uint64_t>{0, taille, 2 * taille}));
}

}  // namespace
}  // namespace rzq
