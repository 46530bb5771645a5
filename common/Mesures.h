// The figures of a run's progress in words, for the windows' progress strip
// and the command line's progress line alike: shares in percent, volumes and
// throughputs in megabytes of 10^6 bytes with a decimal comma, durations in
// seconds. Free of Qt; any thread may call them.
#pragma once

#include <cstdint>
#include <string>

namespace rzq {

// "42 %": the share done (0 to 1), rounded down so that 100 % means done.
std::string FormaterPourcentage(double part);
// "104,9 Mo".
std::string FormaterVolume(std::uint64_t octets);
// "9,4 Mo/s": octets over secondes (a duration too short to measure counts as
// one millisecond).
std::string FormaterDebit(std::uint64_t octets, double secondes);
// "11,2 s" under a minute, "2 min 05 s" under an hour, "1 h 02 min" beyond.
std::string FormaterDuree(double secondes);
// The end of a run: "104,9 Mo en 11,2 s - 9,4 Mo/s".
std::string FormaterBilan(std::uint64_t octets, double secondes);
// " - reste 12 s": the time left of a run that has done part (0 to 1) of its
// work in secondes, at the pace so far; empty until there is a pace to go by
// (under a tenth of a second, or nothing done) and once the run is done.
std::string FormaterReste(double part, double secondes);
// A run under way: "42 % - 9,4 Mo/s - reste 12 s" (FormaterReste).
std::string FormaterAvancement(double part, std::uint64_t octets, double secondes);

}  // namespace rzq
