// The command line as the user typed it: every byte string comes back
// unchanged, and is shown as the display of byte strings shows it.
#include <gtest/gtest.h>

#include <string>

#include "Arguments.h"
#include "TexteOctets.h"

namespace rzq {
namespace {

TEST(ArgumentsDeLaLigne, EveryByteStringComesBackUnchanged) {
  const std::string cas[] = {
      "", "filetest", "été", "b\xff", "\xed\xa0\x80\xc3", "\xf0\x9f\x98\x80\xff", "--seed=\xfe"};
  for (const std::string& octets : cas) {
    const QString argument = cli::DecoderArgument(octets);
    EXPECT_EQ(cli::OctetsArgument(argument), octets) << TexteAffichable(octets);
    EXPECT_EQ(cli::ArgumentAffichable(argument), TexteAffichable(octets));
  }
  // Text stays text: the parser compares options as strings.
  EXPECT_EQ(cli::DecoderArgument("--seed=été"), QStringLiteral("--seed=été"));
}

}  // namespace
}  // namespace rzq
