// `rzq flux` run as a user runs it: its bytes are the core encoder's cipher
// stream, for every input and method; and what it refuses.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AidesTest.h"
#include "ProcessusOctets.h"
#include "RZQChiffre.h"
#include "RZQTools.h"

namespace rzq {
namespace {

using test::Executer;
using test::TExecution;

constexpr std::uint32_t kGraine = 4321;
// More than one piece of 64 KiB, so that the rising values run on across the
// pieces' seams.
constexpr std::uint64_t kOctets = 70'000;

// The plain byte i of an input, the random one drawn on the spot.
using TClair = std::uint8_t (*)(std::uint64_t i, const std::string& fichier);

// The cipher stream that the core gives: the generator seeded, one new
// encoder, then each plain byte encrypted in turn with ChiffrerOctet.
std::string FluxDuNoyau(int methode, std::uint64_t n, TClair clair,
                        const std::string& fichier = {}) {
  GenerateurCommun().Ensemencer(kGraine);
  const auto chiffre = TRZQChiffre::PourMethode(methode);
  TBlocChiffre bloc;
  std::string flux;
  for (std::uint64_t i = 0; i < n; ++i) {
    chiffre->ChiffrerOctet(clair(i, fichier), bloc);
    flux.append(reinterpret_cast<const char*>(bloc.data()), bloc.size());
  }
  return flux;
}

struct TCas {
  const char* Nom;
  std::vector<std::string> Entree;  // the options that name the input
  TClair Clair;
};

const TCas kEntrees[] = {
    {"a", {"--input", "a"}, [](std::uint64_t, const std::string&) -> std::uint8_t { return 'a'; }},
    {"aleatoire",
     {"--input", "aleatoire"},
     [](std::uint64_t, const std::string&) { return Hasard(256); }},
    {"aléatoire, comme rzq stats la nomme",
     {"--input", "aléatoire"},
     [](std::uint64_t, const std::string&) { return Hasard(256); }},
    {"croissante",
     {"--input", "croissante"},
     [](std::uint64_t i, const std::string&) { return static_cast<std::uint8_t>(i + 1); }},
};

// A file's bytes: every value, in an order that is neither constant nor rising.
std::string Contenu(std::size_t n) {
  std::string octets(n, '\0');
  for (std::size_t i = 0; i < n; ++i) octets[i] = static_cast<char>((i * 151 + i / 256) & 0xFF);
  return octets;
}

std::uint8_t OctetDuFichier(std::uint64_t i, const std::string& fichier) {
  return static_cast<std::uint8_t>(fichier.at(i));
}

std::vector<std::string> Ligne(std::vector<std::string> debut,
                               const std::vector<std::string>& suite) {
  debut.insert(debut.end(), suite.begin(), suite.end());
  return debut;
}

TEST(FluxCommande, MadeInputsGiveTheCoreStreamOfEveryMethod) {
  for (const TCas& cas : kEntrees) {
    for (const std::string methode : {"all", "1", "2", "3", "4", "5"}) {
      SCOPED_TRACE(std::string(cas.Nom) + ", méthode " + methode);
      const TExecution r = Executer(Ligne({"flux", "--seed", std::to_string(kGraine), "--bytes",
                                           std::to_string(kOctets), "--method", methode},
                                          cas.Entree));
      EXPECT_EQ(r.Statut, 0);
      EXPECT_EQ(r.Erreur, "");
      const int m = methode == "all" ? 0 : std::stoi(methode);
      EXPECT_TRUE(r.Sortie == FluxDuNoyau(m, kOctets, cas.Clair))
          << r.Sortie.size() << " octets écrits";
    }
  }
}

// A file, whole or its first bytes, and standard input give the core's stream
// of their bytes; so does the secure mode left off, which changes no byte.
TEST(FluxCommande, FilesAndStandardInputGiveTheCoreStreamOfTheirBytes) {
  const test::TDossierTemporaire dossier;
  const std::string contenu = Contenu(kOctets);
  const std::string fichier = dossier.Fichier("clair", contenu);
  const std::string graine = std::to_string(kGraine);
  struct TCasFichier {
    std::vector<std::string> Options;
    bool EntreeStandard;
    std::uint64_t Octets;
  };
  const TCasFichier cas[] = {
      {{"--file", fichier}, false, kOctets},
      {{"--file", fichier, "--bytes", "1000", "--method", "5"}, false, 1000},
      {{"--file", fichier, "--bytes", "99999999"}, false, kOctets},
      {{"--file", fichier, "--no-secure", "--method", "2"}, false, kOctets},
      {{"--file", "-"}, true, kOctets},
      {{"--file", "-", "--bytes", "12345", "--method", "3"}, true, 12345},
  };
  for (const TCasFichier& c : cas) {
    const std::vector<std::string> ligne = Ligne({"flux", "--seed", graine}, c.Options);
    std::string texte;
    for (const std::string& mot : c.Options) texte += mot + " ";
    SCOPED_TRACE(texte);
    const TExecution r =
        Executer(ligne, test::TSortie::Fichier, c.EntreeStandard ? contenu : std::string());
    EXPECT_EQ(r.Statut, 0);
    EXPECT_EQ(r.Erreur, "");
    int m = 0;
    for (std::size_t i = 0; i + 1 < c.Options.size(); ++i) {
      if (c.Options[i] == "--method") m = std::stoi(c.Options[i + 1]);
    }
    EXPECT_TRUE(r.Sortie == FluxDuNoyau(m, c.Octets, OctetDuFichier, contenu))
        << r.Sortie.size() << " octets écrits";
  }
  // Nothing to encrypt: an empty stream, and no error.
  const TExecution vide = Executer({"flux", "--file", dossier.Fichier("vide", "")});
  EXPECT_EQ(vide.Statut, 0);
  EXPECT_EQ(vide.Sortie, "");
  EXPECT_EQ(vide.Erreur, "");
}

// A closed standard input is no empty file: reading it fails, as writing a
// closed standard output does.
TEST(FluxCommande, ClosedStandardInputIsAnError) {
  const TExecution r =
      Executer({"flux", "--file", "-"}, test::TSortie::Fichier, {}, test::TEntree::Fermee);
  EXPECT_EQ(r.Statut, 2);
  EXPECT_EQ(r.Sortie, "");
  EXPECT_EQ(r.Erreur,
            "rzq flux : Lecture impossible sur l'entrée standard : descripteur de fichier "
            "invalide\n");
}

// A file cut short or extended while rzq flux reads it: an error, not a
// shorter stream. rzq reads the file 1 MiB at a time and writes about three
// cipher bytes a plain byte: once its first cipher byte is out, with the pipe
// full behind it, it has read the first MiB of the file and no more, and the
// file changes from there.
TEST(FluxCommande, FileChangedWhileItIsReadIsAnError) {
  constexpr std::size_t kTaille = std::size_t{4} << 20;
  constexpr int kCapacite = 1 << 16;
  const std::pair<const char*, off_t> cas[] = {
      {"cut to half", off_t{2} << 20},
      {"cut to nothing, below what was read", 0},
      {"grown by one byte", static_cast<off_t>(kTaille) + 1},
  };
  for (const auto& [nom, taille] : cas) {
    SCOPED_TRACE(nom);
    const test::TDossierTemporaire dossier;
    const std::string fichier = dossier.Fichier("coupe", test::OctetsAleatoires(kTaille));
    bool change = false;
    const TExecution r = test::ExecuterSurTube(
        {"flux", "--file", fichier}, kCapacite, [&](int lecteur, std::string& lus) {
          test::LireAuMoins(lecteur, lus, 1);
          change = lus.size() == 1 && ::truncate(fichier.c_str(), taille) == 0;
        });
    EXPECT_TRUE(change);
    EXPECT_EQ(r.Statut, 2);
    EXPECT_EQ(r.Erreur, "rzq flux : Le fichier « " + fichier + " » a changé pendant sa lecture\n");
  }
}

// A file whose size the system does not tell (procfs says 0) is read as it
// comes, up to the tolerated growth: one that holds more is refused, not cut
// there in silence. /proc/kallsyms holds a few megabytes on any kernel that
// lists its symbols.
TEST(FluxCommande, FileOfUnsureSizeBeyondItsBoundIsAnError) {
  const std::string fichier = "/proc/kallsyms";
  std::size_t taille = 0;
  if (std::FILE* f = std::fopen(fichier.c_str(), "rb")) {
    char morceau[65536];
    for (std::size_t n; (n = std::fread(morceau, 1, sizeof morceau, f)) > 0;) taille += n;
    std::fclose(f);
  }
  if (taille <= (std::size_t{4} << 20) + 1) GTEST_SKIP() << fichier << " holds no more than 4 MiB";
  const TExecution r =
      test::ExecuterSurTube({"flux", "--file", fichier, "-q"}, 1 << 16, [](int, std::string&) {});
  EXPECT_EQ(r.Statut, 2);
  EXPECT_EQ(r.Erreur, "rzq flux : Le fichier « " + fichier + " » a changé pendant sa lecture\n");
}

// A pipe whose reader is gone before the first write ends the stream at once,
// with status 0 and nothing said, though SIGPIPE is at its default action.
TEST(FluxCommande, PipeWithoutReaderEndsQuietly) {
  for (const std::string entree : {"a", "aleatoire", "croissante"}) {
    SCOPED_TRACE(entree);
    const TExecution r = Executer({"flux", "--input", entree}, test::TSortie::TubeSansLecteur);
    EXPECT_EQ(r.Statut, 0);
    EXPECT_EQ(r.Erreur, "");
  }
}

TEST(FluxCommande, RefusesWhatItCannotRun) {
  const test::TDossierTemporaire dossier;
  const std::pair<std::vector<std::string>, std::string> cas[] = {
      {{"flux"}, "aucune entrée : --input ou --file"},
      {{"flux", "--input", "a", "--file", "-"}, "--input et --file s'excluent"},
      {{"flux", "--input", "b"},
       "valeur incorrecte pour --input : « b » (a, aleatoire ou croissante)"},
      {{"flux", "--input", "a", "--method", "each"},
       "valeur incorrecte pour --method : « each » (all, ou de 1 à 5)"},
      {{"flux", "--input", "a", "--bytes", "0"},
       "valeur incorrecte pour --bytes : « 0 » (un entier d'au moins 1)"},
      {{"flux", "--input", "a", "x"}, "argument inattendu « x »"},
  };
  for (const auto& [ligne, message] : cas) {
    SCOPED_TRACE(message);
    const TExecution r = Executer(ligne);
    EXPECT_EQ(r.Statut, 2);
    EXPECT_EQ(r.Sortie, "");
    EXPECT_EQ(r.Erreur, "rzq flux : " + message + "\n(rzq flux --help pour l'aide)\n");
  }
  // A folder or a device is refused as rzq filetest refuses it, with the
  // command's own reason: it reads the file once, and a pipe or a device
  // through standard input.
  const std::string pourquoi =
      " : un tube ou un périphérique se lit sur l'entrée standard (--file -)";
  const std::pair<std::string, std::string> refuses[] = {
      {dossier.Dossier(),
       "« " + dossier.Dossier() + " » est un dossier et non un fichier ordinaire"},
      {"/dev/zero", "« /dev/zero » n'est pas un fichier ordinaire mais un périphérique"},
  };
  for (const auto& [nom, refus] : refuses) {
    const TExecution r = Executer({"flux", "--file", nom});
    EXPECT_EQ(r.Statut, 2);
    EXPECT_EQ(r.Sortie, "");
    EXPECT_EQ(r.Erreur, "rzq flux : " + refus + pourquoi + "\n");
  }
}

}  // namespace
}  // namespace rzq
