// The test seam: unset it does nothing, set it hears its arguments by
// reference, its copies share one callable, {} unsets it.
#include "RZQCrochetTest.h"

#include <gtest/gtest.h>

namespace rzq {
namespace {

TEST(CrochetTest, UnsetDoesNothingSetReachesTheCallerAndCopiesShareIt) {
  TCrochetTest<void(int&, const int&)> crochet;
  int valeur = 1;
  crochet(valeur, 5);  // unset: no call
  EXPECT_FALSE(crochet);
  EXPECT_EQ(valeur, 1);

  crochet = [appels = 0](int& v, const int& ajout) mutable { v += ajout + 10 * ++appels; };
  ASSERT_TRUE(crochet);
  const auto copie = crochet;
  crochet(valeur, 5);  // the argument written through its reference
  copie(valeur, 5);    // the same callable, its count carried on
  EXPECT_EQ(valeur, 1 + 15 + 25);

  crochet = {};
  EXPECT_FALSE(crochet);
  EXPECT_TRUE(copie);
  crochet(valeur, 5);
  EXPECT_EQ(valeur, 41);
}

}  // namespace
}  // namespace rzq
