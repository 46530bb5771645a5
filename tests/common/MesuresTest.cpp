// The words of a run's figures, shared by the windows' progress strip and the
// command line's progress line.
#include "Mesures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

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

// Each figure in the unit that keeps it under a thousand, from the octet to
// the gigaoctet, with a decimal comma beyond octets.
TEST(Mesures, VolumesAndThroughputsInTheirUnit) {
  const std::pair<std::uint64_t, const char*> volumes[] = {
      {0, "0 octet"},
      {1, "1 octet"},
      {999, "999 octets"},
      {1'000, "1,0 ko"},
      {4'000, "4,0 ko"},
      {999'949, "999,9 ko"},
      {999'950, "1,0 Mo"},  // not "1000,0 ko"
      {104'857'600, "104,9 Mo"},
      {12'345'678'901, "12,3 Go"},
      {12'345'678'901'234, "12345,7 Go"},
  };
  for (const auto& [octets, texte] : volumes)
    EXPECT_EQ(rzq::FormaterVolume(octets), texte) << octets;
  EXPECT_EQ(rzq::FormaterDebit(104'857'600, 11.2), "9,4 Mo/s");
  EXPECT_EQ(rzq::FormaterDebit(4'000, 0.007), "571,4 ko/s");
  EXPECT_EQ(rzq::FormaterDebit(500, 2.0), "250 octets/s");
  EXPECT_EQ(rzq::FormaterDebit(3'000'000'000, 1.0), "3,0 Go/s");
  // Nothing done, or too short to measure: no throughput rather than an
  // invented one.
  EXPECT_EQ(rzq::FormaterDebit(0, 5.0), "");
  EXPECT_EQ(rzq::FormaterDebit(1'000, 0.0), "");
  EXPECT_EQ(rzq::FormaterDebit(1'000, 0.0004), "");
}

TEST(Mesures, Durations) {
  const std::pair<double, const char*> cas[] = {
      {0.0, "moins d'1 ms"},  {0.0004, "moins d'1 ms"}, {0.0006, "1 ms"},
      {0.007, "7 ms"},        {0.8504, "850 ms"},       {0.9994, "999 ms"},
      {0.9996, "1,0 s"},      {11.24, "11,2 s"},        {59.9, "59,9 s"},
      {59.97, "1 min 00 s"},  {125.0, "2 min 05 s"},    {3599.4, "59 min 59 s"},
      {3725.0, "1 h 02 min"}, {-1.0, "moins d'1 ms"},
  };
  for (const auto& [secondes, texte] : cas) EXPECT_EQ(rzq::FormaterDuree(secondes), texte);
}

TEST(Mesures, SummaryAndProgressLine) {
  const std::tuple<std::uint64_t, double, const char*> bilans[] = {
      {104'857'600, 11.2, "104,9 Mo en 11,2 s - 9,4 Mo/s"},
      // Small runs: the size and the time in their units.
      {4'000, 0.007, "4,0 ko en 7 ms - 571,4 ko/s"},
      {1'000, 0.0021, "1,0 ko en 2 ms - 476,2 ko/s"},
      // An empty file, or a run too short to time: no throughput.
      {0, 0.0003, "0 octet en moins d'1 ms"},
      {0, 0.004, "0 octet en 4 ms"},
      {1'000, 0.0002, "1,0 ko en moins d'1 ms"},
  };
  for (const auto& [octets, secondes, texte] : bilans)
    EXPECT_EQ(rzq::FormaterBilan(octets, secondes), texte);
  // A quarter done in 4 s: 12 s left.
  EXPECT_EQ(rzq::FormaterAvancement(0.25, 40'000'000, 4.0), "25 % - 10,0 Mo/s - reste 12 s");
  EXPECT_EQ(rzq::FormaterAvancement(0.1, 1'000'000, 20.0), "10 % - 50,0 ko/s - reste 3 min 00 s");
  // No pace yet, or done: no time left shown; nothing done: no throughput.
  EXPECT_EQ(rzq::FormaterAvancement(0.0, 0, 3.0), "0 %");
  EXPECT_EQ(rzq::FormaterAvancement(0.5, 1'000, 0.01), "50 % - 100,0 ko/s");
  EXPECT_EQ(rzq::FormaterAvancement(1.0, 2'000'000, 1.0), "100 % - 2,0 Mo/s");
}

}  // namespace
