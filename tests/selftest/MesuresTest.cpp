// The words of a run's figures, shared by the windows' progress strip and the
// command line's progress line.
#include "Mesures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Mesures, PercentIsRoundedDownAndBounded) {
  const std::pair<double, const char*> cas[] = {
      {0.0, "0 %"},
      {0.4249, "42 %"},
      {0.999, "99 %"},
      {1.0, "100 %"},
      {1.7, "100 %"},
      {-0.2, "0 %"},
      {std::numeric_limits<double>::quiet_NaN(), "0 %"},
  };
  for (const auto& [part, texte] : cas) EXPECT_EQ(rzq::FormaterPourcentage(part), texte) << part;
}

TEST(Mesures, VolumesAndThroughputsInMegabytesWithADecimalComma) {
  EXPECT_EQ(rzq::FormaterVolume(0), "0,0 Mo");
  EXPECT_EQ(rzq::FormaterVolume(104'857'600), "104,9 Mo");
  EXPECT_EQ(rzq::FormaterVolume(12'345'678'901), "12345,7 Mo");
  EXPECT_EQ(rzq::FormaterDebit(104'857'600, 11.2), "9,4 Mo/s");
  // Too short to measure: one millisecond, not a division by zero.
  EXPECT_EQ(rzq::FormaterDebit(1'000, 0.0), "1,0 Mo/s");
}

TEST(Mesures, Durations) {
  const std::pair<double, const char*> cas[] = {
      {0.0, "0,0 s"},        {11.24, "11,2 s"},       {59.9, "59,9 s"},       {59.97, "1 min 00 s"},
      {125.0, "2 min 05 s"}, {3599.4, "59 min 59 s"}, {3725.0, "1 h 02 min"}, {-1.0, "0,0 s"},
  };
  for (const auto& [secondes, texte] : cas) EXPECT_EQ(rzq::FormaterDuree(secondes), texte);
}

TEST(Mesures, SummaryAndProgressLine) {
  EXPECT_EQ(rzq::FormaterBilan(104'857'600, 11.2), "104,9 Mo en 11,2 s - 9,4 Mo/s");
  // A quarter done in 4 s: 12 s left.
  EXPECT_EQ(rzq::FormaterAvancement(0.25, 40'000'000, 4.0), "25 % - 10,0 Mo/s - reste 12 s");
  EXPECT_EQ(rzq::FormaterAvancement(0.1, 1'000'000, 20.0), "10 % - 0,1 Mo/s - reste 3 min 00 s");
  // No pace yet, or done: no time left shown.
  EXPECT_EQ(rzq::FormaterAvancement(0.0, 0, 3.0), "0 % - 0,0 Mo/s");
  EXPECT_EQ(rzq::FormaterAvancement(0.5, 1'000, 0.01), "50 % - 0,1 Mo/s");
  EXPECT_EQ(rzq::FormaterAvancement(1.0, 2'000'000, 1.0), "100 % - 2,0 Mo/s");
}

}  // namespace
