// Every rzq command under hostile input, run as a user runs it: names that
// hold terminal controls, a standard output that cannot be written, and the
// smaller faults of the usage messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "AidesTest.h"
#include "ProcessusOctets.h"
#include "TexteOctets.h"

namespace rzq {
namespace {

TEST(TexteAffichable, ShowsEveryControlAndLineBreakAsItsBytes) {
  const std::pair<std::string, std::string> cas[] = {
      {"a\x1b[31mrouge", "a\\x1B[31mrouge"},       // a colour (ESC, C0)
      {"\x1b]0;titre\x07", "\\x1B]0;titre\\x07"},  // a window title, ended by BEL
      {"deux\nlignes\r", "deux\\x0Alignes\\x0D"},  // line feed, carriage return
      {"t\tb\x1f", "t\\x09b\\x1F"},                // the last C0
      {"a\x7f", "a\\x7F"},                         // DEL
      {"\xc2\x80-\xc2\x9b"
       "31m",
       "\\xC2\\x80-\\xC2\\x9B31m"},                                        // C1: the first, CSI
      {"\xc2\x85\xc2\x9f", "\\xC2\\x85\\xC2\\x9F"},                        // NEL, the last C1
      {"l\xe2\x80\xa8p\xe2\x80\xa9", "l\\xE2\\x80\\xA8p\\xE2\\x80\\xA9"},  // line, paragraph
      {"\x9b"
       "31m",
       "\\x9B31m"},  // a C1 byte alone is no UTF-8
      // Printable neighbours stay as they are.
      {" ~\xc2\xa0\xc3\xa9\xe2\x80\xa7\xe2\x80\xaa", " ~\xc2\xa0\xc3\xa9\xe2\x80\xa7\xe2\x80\xaa"},
  };
  for (const auto& [octets, texte] : cas) EXPECT_EQ(TexteAffichable(octets), texte) << texte;
}

using test::Executer;
using test::TExecution;
using test::TSortie;

// A name that holds controls reaches the terminal as one line of visible
// text, through the messages of filetest, stats --file and flux --file alike.
TEST(NomsHostiles, ReachStandardErrorAsVisibleEscapes) {
  const test::TDossierTemporaire dossier;
  const std::pair<std::string, std::string> noms[] = {
      {"a\x1b[31mrouge", "a\\x1B[31mrouge"},
      {"\x1b]0;titre\x07", "\\x1B]0;titre\\x07"},
      {"deux\nlignes", "deux\\x0Alignes"},
      {"d\x7f\xc2\x9b"
       "2J",
       "d\\x7F\\xC2\\x9B2J"},
  };
  for (const auto& [nom, affiche] : noms) {
    const std::string chemin = dossier.Dossier() + "/" + nom;  // absent
    for (const std::string commande : {"filetest", "stats", "flux"}) {
      SCOPED_TRACE(commande + " " + affiche);
      const TExecution r =
          Executer(commande == "filetest" ? std::vector<std::string>{"filetest", chemin}
                                          : std::vector<std::string>{commande, "--file", chemin});
      EXPECT_EQ(r.Statut, 2);
      EXPECT_EQ(r.Erreur, "rzq " + std::string(commande) + " : Impossible d'ouvrir le fichier « " +
                              dossier.Dossier() + "/" + affiche +
                              " » : aucun fichier ou dossier de ce nom\n");
    }
  }
}

// A sparse file long enough that its test outlasts any reaction to a failed
// first write by far.
std::string FichierLong(const test::TDossierTemporaire& dossier) {
  const std::string chemin = dossier.Fichier("long", "");
  std::filesystem::resize_file(chemin, std::uintmax_t{1} << 30);
  return chemin;
}

// Standard output full or closed: each command stops at its first write, under
// its own name, with the system's reason; a run that would last minutes ends
// at once and writes no picture.
TEST(SortieImpossible, EveryCommandStopsAtItsFirstWrite) {
  const test::TDossierTemporaire dossier;
  const std::string fichier = FichierLong(dossier);
  const std::string image = dossier.Dossier() + "/image.png";
  const std::vector<std::string> longues[] = {
      {"selftest", "--series", "100", "--iterations", "10000000"},
      {"filetest", fichier},
      {"speed", "--seconds", "60"},
      {"speed", "--seconds", "60", "--json"},
      {"stats", "--bytes", "100000000", "--plot", image},
      {"stats", "--bytes", "100000000", "--json"},
      {"evaluate", "--keys", "100000", "--plot", image},
      {"evaluate", "--keys", "100000", "--json"},
      {"flux", "--input", "a"},
      {"flux", "--file", fichier},
      {"version"},
      {"speed", "--help"},
      {"stats", "--help"},
      {"flux", "--help"},
      {"version", "--help"},
  };
  const std::pair<TSortie, std::string> sorties[] = {
      {TSortie::Pleine, "plus de place sur le disque"},
      {TSortie::Fermee, "descripteur de fichier invalide"},
  };
  for (const std::vector<std::string>& arguments : longues) {
    for (const auto& [sortie, raison] : sorties) {
      SCOPED_TRACE(arguments.front() + " " + arguments.back() + ", " + raison);
      const TExecution r = Executer(arguments, sortie);
      EXPECT_EQ(r.Statut, 2);
      EXPECT_EQ(r.Erreur, "rzq " + arguments.front() +
                              " : Écriture impossible sur la sortie standard : " + raison + "\n");
      std::cout << arguments.front() << " " << arguments.back() << ", " << raison
                << ": ended after " << r.Secondes << " s\n";
    }
  }
  EXPECT_FALSE(std::filesystem::exists(image));
}

TEST(Usage, RepeatedOptionIsNamedAsTyped) {
  const std::pair<std::vector<std::string>, std::string> cas[] = {
      {{"selftest", "-q", "-q"}, "rzq selftest : l'option -q est donnée plusieurs fois\n"},
      {{"stats", "--quiet", "--quiet"}, "rzq stats : l'option --quiet est donnée plusieurs fois\n"},
      {{"speed", "--seed", "1", "--seed=2"},
       "rzq speed : l'option --seed est donnée plusieurs fois\n"},
  };
  for (const auto& [arguments, debut] : cas) {
    const TExecution r = Executer(arguments);
    EXPECT_EQ(r.Statut, 2);
    EXPECT_EQ(r.Erreur.rfind(debut, 0), 0u) << r.Erreur;
  }
}

// Every help in one French typography: « Utilisation : » first, the
// headings « Commandes : », « Options : » and « Arguments : » (Qt writes its
// own in English), a space before each heading's colon.
TEST(Usage, EveryHelpHasFrenchHeadings) {
  struct TCas {
    std::vector<std::string> Arguments;
    std::vector<std::string> Titres;  // the heading lines, in order
  };
  const TCas cas[] = {
      {{"--help"}, {"Commandes :"}},
      {{"selftest", "--help"}, {"Options :"}},
      {{"filetest", "--help"}, {"Options :", "Arguments :"}},
      {{"speed", "--help"}, {"Options :"}},
      {{"stats", "--help"}, {"Options :"}},
      {{"flux", "--help"}, {"Options :"}},
      {{"version", "--help"}, {"Options :"}},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Arguments.front());
    const TExecution r = Executer(c.Arguments);
    ASSERT_EQ(r.Statut, 0) << r.Erreur;
    EXPECT_EQ(r.Sortie.rfind("Utilisation : rzq ", 0), 0u) << r.Sortie;
    // A heading: a line of its own, one word and its colon (a sentence of the
    // description that ends with a colon is no heading).
    std::vector<std::string> titres;
    for (std::size_t debut = 0; debut < r.Sortie.size();) {
      const std::size_t fin = std::min(r.Sortie.find('\n', debut), r.Sortie.size());
      const std::string ligne = r.Sortie.substr(debut, fin - debut);
      const bool unMot = std::count(ligne.begin(), ligne.end(), ' ') <= 1;
      if (!ligne.empty() && ligne.back() == ':' && ligne.front() != ' ' && unMot) {
        titres.push_back(ligne);
      }
      debut = fin + 1;
    }
    EXPECT_EQ(titres, c.Titres) << r.Sortie;
    EXPECT_EQ(r.Sortie.find("Usage"), std::string::npos) << r.Sortie;
  }
}

// version takes --help as every command does, and shows a stray byte as the
// others do.
TEST(Usage, VersionHasItsHelpAndShowsBytesAsTheOthers) {
  const TExecution aide = Executer({"version", "--help"});
  EXPECT_EQ(aide.Statut, 0);
  EXPECT_EQ(aide.Sortie.rfind("Utilisation : rzq version [options]\n", 0), 0u) << aide.Sortie;
  EXPECT_NE(aide.Sortie.find("--help"), std::string::npos);
  EXPECT_EQ(aide.Erreur, "");
  for (const char* commande : {"version", "speed"}) {
    const TExecution r = Executer({commande, "x\xff\x1b"});
    EXPECT_EQ(r.Statut, 2);
    EXPECT_EQ(r.Erreur.rfind(
                  "rzq " + std::string(commande) + " : argument inattendu « x\\xFF\\x1B »\n", 0),
              0u)
        << r.Erreur;
  }
}

}  // namespace
}  // namespace rzq
