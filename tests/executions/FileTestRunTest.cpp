// The file tester's run without a window: the comparison, the log and its
// order against the window's hooks, the verdicts, the error paths and the
// bounded stream between its two threads.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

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

// s with the byte at position flipped in its lowest bit.
std::string Modifie(std::string s, std::size_t position) {
  s[position] = static_cast<char>(s[position] ^ 0x01);
  return s;
}

// The run ------------------------------------------------------------------------

constexpr const char* kAvantDebut = "<bouton désactivé>";
constexpr const char* kApresLiberation = "<bouton activé>";

// The displayed log lines, with the moments of the window's hooks among them.
struct TJournal {
  std::vector<std::string> Lignes;
  TTrace Trace() {
    return [this](const std::string& texte) {
      std::istringstream morceaux(texte);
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

// The three step lines, written before any byte is read.
const std::vector<std::string> kEtapes = {
    "1 - Chiffrement du fichier dans un flux en mémoire",
    "2 - Déchiffrement du fichier dans un autre flux en mémoire",
    "3 - Comparaison du flux obtenu avec le fichier fourni"};

// The log of a run that ended on an error once its steps had started.
std::vector<std::string> JournalErreurApresEtapes() {
  std::vector<std::string> lignes = {kInitialisation, kSeparateur};
  lignes.insert(lignes.end(), kEtapes.begin(), kEtapes.end());
  lignes.insert(lignes.end(), {kSeparateur, kFin});
  return lignes;
}

void Ecrire(const std::string& chemin, const std::string& octets) {
  std::ofstream(chemin, std::ios::binary | std::ios::trunc)
      .write(octets.data(), static_cast<std::streamsize>(octets.size()));
}

// The file is changed at the first piece compared. The file fits in one read
// of the encryption, which has read it whole before the decoder decodes
// anything, while the comparison has read only the start of it: a change is an
// error, and it is no verdict, even a rewrite with the same bytes (the file
// was not the one opened for a moment). A file that grows past what the open
// allows is changed too, whichever pass sees the growth.
TEST(FileTesterRun, FileChangedDuringTheRunIsAnErrorNotAVerdict) {
  const std::string octets = test::OctetsAleatoires(900'000);
  struct TCas {
    const char* Nom;
    std::string Nouveau;  // the file's bytes from the first piece compared on
  };
  const TCas cas[] = {
      {"shrunk by one byte", octets.substr(0, octets.size() - 1)},
      {"same length, one byte changed", Modifie(octets, 800'000)},
      {"same length, last byte changed", Modifie(octets, octets.size() - 1)},
      {"grown past what the open allows",
       octets + std::string(static_cast<std::size_t>(kCroissanceToleree) + 1, 'z')},
      {"rewritten with the same bytes", octets},
  };
  for (const auto& c : cas) {
    test::TDossierTemporaire dossier;
    const std::string chemin = dossier.Fichier("change", octets);
    TJournal journal;
    TProgression progression;
    bool change = false;
    progression.TEST_Ralenti = [&] {
      if (!std::exchange(change, true)) Ecrire(chemin, c.Nouveau);
    };
    try {
      TesterFichier(chemin, journal.Trace(), journal.Etapes(), &progression);
      ADD_FAILURE() << c.Nom << ": no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(),
                "Le fichier « " + chemin + " » a changé entre le chiffrement et la comparaison")
          << c.Nom;
    }
    EXPECT_TRUE(change) << c.Nom;
    EXPECT_EQ(journal.Lignes, AvecEtapes(JournalErreurApresEtapes())) << c.Nom;
  }
}

// A file cut short, extended or replaced while the run reads it, at a chosen
// read of either pass (the encryption reads 1 MiB at a time, the comparison
// 256 KiB): both passes may see the same bytes, but the file is not the one
// opened, and that is the same error. The same hook that changes nothing
// leaves the verdict OK.
TEST(FileTesterRun, FileCutOrReplacedAtAnyMomentIsAnError) {
  constexpr std::size_t kTaille = std::size_t{10} << 20;
  const std::string octets = test::OctetsAleatoires(kTaille);
  using TChanger = std::function<void(const std::string& chemin)>;
  const auto couper = [](off_t taille) -> TChanger {
    return
        [taille](const std::string& chemin) { ASSERT_EQ(::truncate(chemin.c_str(), taille), 0); };
  };
  struct TCas {
    const char* Nom;
    bool Relecture;  // the comparison's pass, else the encryption's
    int Lecture;     // the read of that pass (from 0) before which the file changes
    TChanger Changer;
  };
  const TCas cas[] = {
      {"cut to half before the first read", false, 0, couper(kTaille / 2)},
      {"cut to nothing before the first read", false, 0, couper(0)},
      {"cut to half in the middle of the encryption", false, 5, couper(kTaille / 2 + 12345)},
      {"cut by one byte at the encryption's last read", false, 9, couper(kTaille - 1)},
      {"cut to half at the comparison's first read", true, 0, couper(kTaille / 2)},
      {"cut by one byte at the comparison's last read", true, 39, couper(kTaille - 1)},
      {"grown by one byte in the middle", false, 5,
       [](const std::string& chemin) {
         std::ofstream(chemin, std::ios::binary | std::ios::app).put('z');
       }},
      {"its name given to a copy in the middle", true, 20,
       [&octets](const std::string& chemin) {
         const std::string copie = chemin + ".copie";
         Ecrire(copie, octets);
         ASSERT_EQ(std::rename(copie.c_str(), chemin.c_str()), 0);
       }},
      {"removed in the middle", false, 5,
       [](const std::string& chemin) { ASSERT_EQ(::unlink(chemin.c_str()), 0); }},
      {"its date changed in the middle", true, 20,
       [](const std::string& chemin) {
         const timeval dates[2] = {{1, 0}, {1, 0}};
         ASSERT_EQ(::utimes(chemin.c_str(), dates), 0);
       }},
      {"left as it is", false, 5, [](const std::string&) {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Nom);
    test::TDossierTemporaire dossier;
    const std::string chemin = dossier.Fichier("coupe", octets);
    std::atomic<bool> change{false};
    TJournal journal;
    TEtapesRun etapes = journal.Etapes();
    etapes.TEST_FichierOuvert = [&](TFichierTeste& fichier) {
      TTamponFichier& passe = c.Relecture ? fichier.Relecture.Tampon : fichier.Lecture.Tampon;
      passe.TEST_AvantLecture = [&, lectures = 0]() mutable {
        if (lectures++ != c.Lecture) return;
        c.Changer(chemin);
        change = true;
      };
    };
    const bool inchange = std::string(c.Nom) == "left as it is";
    try {
      EXPECT_EQ(TesterFichier(chemin, journal.Trace(), etapes), inchange);
      EXPECT_TRUE(inchange) << "no error";
      EXPECT_EQ(journal.Lignes, AvecEtapes(JournalComplet(true)));
    } catch (const Exception& e) {
      EXPECT_FALSE(inchange) << e.what();
      EXPECT_EQ(e.what(),
                "Le fichier « " + chemin + " » a changé entre le chiffrement et la comparaison");
      EXPECT_EQ(journal.Lignes, AvecEtapes(JournalErreurApresEtapes()));
    }
    EXPECT_TRUE(change);
  }
}

struct TCasErreur {
  const char* Nom;
  std::string Chemin;
  std::string Message;
  std::vector<std::string> Journal;
};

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
    chemin.copy(adresse.sun_path, sizeof adresse.sun_path - 1);
    Liee = ::bind(Descripteur, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
  }
  ~TSocket() { ::close(Descripteur); }
  int Descripteur;
  bool Liee;
};

// Bad inputs, each with its message and the log it leaves. What cannot pass or
// cannot be opened is refused before the first step line; a read error comes
// after the three.
TEST(FileTesterRun, BadInputsEndThroughTheCleanUpWithTheirMessage) {
  test::TDossierTemporaire dossier;
  const std::string d = dossier.Dossier();
  const std::string absent = d + "/absent";
  const std::string tube = d + "/tube";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);  // no writer: opening it must not wait
  const TSocket socket(d + "/socket");
  ASSERT_TRUE(socket.Liee);
  const std::string pasUtf8 = dossier.Fichier("b\xff\xc3(", "abc");
  const std::string pasOrdinaire = " : le test doit pouvoir le lire deux fois du début à la fin";
  const TCasErreur cas[] = {
      {"empty name", "", "Aucun fichier choisi", JournalErreurOuverture()},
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
      {"folder", d, "« " + d + " » est un dossier et non un fichier ordinaire" + pasOrdinaire,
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
       "Erreur de lecture du fichier « /proc/self/mem » : erreur d'entrée-sortie",
       JournalErreurApresEtapes()},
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

TEST(FileTesterRun, FileWithoutTheRightToReadIt) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("secret", "abc");
  ::chmod(chemin.c_str(), 0);
  VerifierErreur({"no right to read", chemin,
                  "Impossible d'ouvrir le fichier « " + chemin + " » : permission refusée",
                  JournalErreurOuverture()});
}

// A stop asked before the run, at a step's line, or from the comparison's
// thread: the stop line, then the separator and the closing line; it leaves
// as EInterruption, not as an error, and no thread of the run is left.
TEST(FileTesterRun, StopWritesTheStopLineThenTheCleanUp) {
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("moyen", test::OctetsAleatoires(3'000'000));
  const std::string arret = "Test interrompu à la demande de l'utilisateur";
  enum class TMoment { AvantLeRun, PremiereEtape, DerniereEtape, PendantLaComparaison };
  const std::pair<TMoment, std::vector<std::string>> cas[] = {
      {TMoment::AvantLeRun, {}},
      {TMoment::PremiereEtape, kEtapes},
      {TMoment::DerniereEtape, kEtapes},
      {TMoment::PendantLaComparaison, kEtapes},
  };
  const int fils = test::NombreDeFils();
  for (const auto& [moment, etapes] : cas) {
    TJournal journal;
    TProgression progression;
    if (moment == TMoment::AvantLeRun) progression.Arreter();
    if (moment == TMoment::PendantLaComparaison)
      progression.TEST_Ralenti = [&] { progression.Arreter(); };
    const TTrace trace = journal.Trace();
    const auto arreterALaLigne = [&](const std::string& ligne) {
      trace(ligne);
      if ((moment == TMoment::PremiereEtape && ligne == kEtapes.front()) ||
          (moment == TMoment::DerniereEtape && ligne == kEtapes.back()))
        progression.Arreter();
    };
    EXPECT_THROW(TesterFichier(chemin, arreterALaLigne, journal.Etapes(), &progression),
                 EInterruption);
    std::vector<std::string> attendu = {kInitialisation, kSeparateur};
    attendu.insert(attendu.end(), etapes.begin(), etapes.end());
    attendu.insert(attendu.end(), {arret, kSeparateur, kFin});
    EXPECT_EQ(journal.Lignes, AvecEtapes(attendu));
    EXPECT_LT(progression.UnitesFaites(), 3'000'000u);
    EXPECT_EQ(test::NombreDeFils(), fils);
  }
}

// The progress counts the file's bytes compared, from 0 at the step lines to
// the file's size.
TEST(FileTesterRun, ProgressCountsTheBytesCompared) {
  test::TDossierTemporaire dossier;
  for (const std::size_t taille : {std::size_t{0}, std::size_t{700'000}}) {
    const std::string chemin = dossier.Fichier("moyen", test::OctetsAleatoires(taille));
    TJournal journal;
    TProgression progression;
    std::vector<uint64_t> faits;  // at each step's line
    const TTrace trace = journal.Trace();
    EXPECT_TRUE(TesterFichier(
        chemin,
        [&](const std::string& ligne) {
          trace(ligne);
          faits.push_back(progression.UnitesFaites());
        },
        {}, &progression));
    EXPECT_EQ(progression.UnitesTotales(), taille);
    EXPECT_EQ(progression.UnitesFaites(), taille);
    // Lines: initialisation, separator, then the three steps.
    ASSERT_GE(faits.size(), 5u);
    EXPECT_EQ((std::vector<uint64_t>(faits.begin() + 2, faits.begin() + 5)),
              (std::vector<uint64_t>{0, 0, 0}));
  }
}

// TFluxBorne ------------------------------------------------------------------------

// Writes and reads of every size cross the ring's end many times and keep
// every byte in order.
TEST(FluxBorne, CarriesEveryByteInOrderBetweenTwoThreads) {
  const std::string octets = test::OctetsAleatoires(3'000'000);
  TFluxBorne flux(4096);
  std::thread ecrivain([&] {
    std::mt19937 g(2);
    for (std::size_t fait = 0; fait < octets.size();) {
      const std::size_t n = std::min<std::size_t>(g() % 10'000, octets.size() - fait);
      if (n == 1) {
        flux.put(octets[fait]);
      } else {
        flux.write(octets.data() + fait, static_cast<std::streamsize>(n));
      }
      fait += n;
    }
    flux.Fermer();
  });
  std::string lus;
  std::mt19937 g(3);
  std::string morceau(10'000, '\0');
  for (;;) {
    const std::streamsize n =
        flux.rdbuf()->sgetn(morceau.data(), static_cast<std::streamsize>(g() % 10'000 + 1));
    if (n == 0) break;
    lus.append(morceau.data(), static_cast<std::size_t>(n));
  }
  ecrivain.join();
  EXPECT_EQ(lus, octets);
}

// A side that waits (a full ring, an empty one) leaves when the other side
// abandons, or when its waiting hook raises.
TEST(FluxBorne, AWaitEndsOnAbandonOrWhenItsHookRaises) {
  {
    TFluxBorne plein(16);
    std::thread autre([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      plein.Abandonner();
    });
    const std::string octets(64, 'x');
    EXPECT_THROW(plein.rdbuf()->sputn(octets.data(), 64), EFluxAbandonne);
    autre.join();
    char c;
    EXPECT_THROW(plein.rdbuf()->sgetn(&c, 1), EFluxAbandonne);
  }
  {
    std::atomic<bool> arret{false};
    TFluxBorne vide(16, [&] {
      if (arret) throw EInterruption();
    });
    std::thread autre([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      arret = true;
    });
    char c;
    EXPECT_THROW(vide.rdbuf()->sgetn(&c, 1), EInterruption);
    autre.join();
  }
}

}  // namespace
}  // namespace rzq
