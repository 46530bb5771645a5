// The figures of a run's progress in words, for the windows' progress strip
// and the command line's progress line alike: shares in percent; volumes and
// throughputs in the unit that keeps the figure, as shown, under a thousand
// (octets, ko, Mo, Go: powers of 10^3, one decimal beyond octets, a decimal
// comma; Go beyond);
// durations in milliseconds under a second, then in seconds, minutes, hours.
// A volume is the count of plain bytes that went through the cipher. Free of
// Qt; any thread may call them.
#pragma once

#include <cstdint>
#include <string>

namespace rzq {

// The shortest duration over which a throughput is measured.
inline constexpr double kDureeMesurable = 1e-3;

// "42 %": the share done (0 to 1), rounded down so that 100 % means done.
std::string FormaterPourcentage(double part);
// "0 octet", "999 octets", "1,0 ko", "104,9 Mo", "12,3 Go".
std::string FormaterVolume(std::uint64_t octets);
// "9,4 Mo/s": octets over secondes, in the units of FormaterVolume; empty when
// it cannot be measured (nothing done, or under kDureeMesurable).
std::string FormaterDebit(std::uint64_t octets, double secondes);
// "850 ms" under a second ("moins d'1 ms" under a millisecond), "11,2 s"
// under a minute, "2 min 05 s" under an hour, "1 h 02 min" beyond.
std::string FormaterDuree(double secondes);
// The end of a run: "104,9 Mo en 11,2 s - 9,4 Mo/s", "4,0 ko en 7 ms -
// 571,4 ko/s"; the throughput left out when it cannot be measured.
std::string FormaterBilan(std::uint64_t octets, double secondes);
// " - reste 12 s": the time left of a run that has done part (0 to 1) of its
// work in secondes, at the pace so far; empty until there is a pace to go by
// (under a tenth of a second, or nothing done) and once the run is done.
std::string FormaterReste(double part, double secondes);
// A run under way: "42 % - 9,4 Mo/s - reste 12 s" (FormaterDebit, then
// FormaterReste, each left out when empty).
std::string FormaterAvancement(double part, std::uint64_t octets, double secondes);

}  // namespace rzq
