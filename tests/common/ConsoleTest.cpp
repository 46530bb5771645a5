// What the command line shares with the runs: the display of byte strings and
// the log sink of standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "AidesTest.h"
#include "SortieLignes.h"
#include "TexteOctets.h"

namespace rzq {
namespace {

TEST(TexteOctets, ShowsWellFormedUtf8AsItIsAndEveryOtherByteInHex) {
  const std::pair<std::string, std::string> cas[] = {
      {"", ""},
      {"plain/ascii.txt", "plain/ascii.txt"},
      {"été", "été"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},      // four bytes, U+1F600
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},      // U+10FFFF, the last
      {"b\xff", "b\\xFF"},                           // never in UTF-8
      {"\xe9t\xe9", "\\xE9t\\xE9"},                  // Latin-1
      {"\xc3", "\\xC3"},                             // cut at the end
      {"\xc3(", "\\xC3("},                           // cut before a plain byte
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},           // overlong, three bytes
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\x80\xbf", "\\x80\\xBF"},                    // continuation bytes alone
      {std::string("a\0b", 3), "a\\x00b"},           // NUL is a control
  };
  for (const auto& [octets, texte] : cas) EXPECT_EQ(TexteAffichable(octets), texte) << texte;
}

std::string Lire(const std::string& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

TEST(SortieLignes, EachLineIsInTheFileAsSoonAsItIsWritten) {
  test::TDossierTemporaire dossier;
  const std::string chemin = dossier.Fichier("journal", "");
  std::FILE* flux = std::fopen(chemin.c_str(), "w");
  ASSERT_NE(flux, nullptr);
  std::setvbuf(flux, nullptr, _IOFBF, 1 << 16);  // a buffer larger than the log
  TSortieLignes sortie(flux);
  sortie("première");
  EXPECT_EQ(Lire(chemin), "première\n");
  sortie("");
  sortie("troisième");
  EXPECT_EQ(Lire(chemin), "première\n\ntroisième\n");
  std::fclose(flux);
}

TEST(SortieLignes, TheFirstLineThatCannotBeWrittenRaisesAndTheRestAreDropped) {
  std::FILE* plein = std::fopen("/dev/full", "w");
  ASSERT_NE(plein, nullptr);
  TSortieLignes sortie(plein);
  try {
    sortie("ligne");
    ADD_FAILURE() << "no error";
  } catch (const ESortieImpossible& e) {
    EXPECT_STREQ(e.what(),
                 "Écriture impossible sur la sortie standard : plus de place sur le disque");
  }
  EXPECT_TRUE(sortie.EnEchec());
  // The clean-up's lines: nothing written, nothing raised.
  EXPECT_NO_THROW(sortie("nettoyage"));
  EXPECT_NO_THROW(sortie.Vider());
  std::fclose(plein);
}

}  // namespace
}  // namespace rzq
