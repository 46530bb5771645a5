// The statistics of `rzq stats` on a byte stream, free of Qt.
//
// TCompteurFlux takes a stream in pieces, in one pass, and keeps only counts:
// the frequency of each byte value, the sums that the serial correlation needs,
// the first and the last byte, and, on the bits (most significant bit of each
// byte first), the number of ones and of runs. The figures are computed from
// those counts by the free functions below, which tests also call on
// hand-made counts. P-values come from Boost.Math.
//
// What these tests find is gross bias (a skewed byte distribution, a link
// between neighbours, too few or too many bit changes); passing them proves
// nothing about the cipher's security. One thread per object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rzq::stats {

// A chi-square statistic with its degrees of freedom and its p-value (the
// probability of a statistic at least this large under the hypothesis).
struct TKhiDeux {
  double Statistique = 0;
  int DegresLiberte = 0;
  double P = 1;
};

using TFrequences = std::array<std::uint64_t, 256>;
// Counts of pairs of classes: [row class][column class].
using TTableContingence = std::array<std::array<std::uint64_t, 16>, 16>;

// Bits counted in stream order.
class TCompteurBits {
 public:
  void AjouterBit(bool bit);
  // The byte's eight bits, most significant first.
  void AjouterOctet(std::uint8_t octet);

  std::uint64_t Bits() const { return NbBits; }
  std::uint64_t Uns() const { return NbUns; }
  // Maximal runs of equal bits (0 for no bit).
  std::uint64_t Suites() const { return NbBits == 0 ? 0 : Changements + 1; }

 private:
  std::uint64_t NbBits = 0;
  std::uint64_t NbUns = 0;
  std::uint64_t Changements = 0;  // adjacent bits that differ
  bool Dernier = false;
};

class TCompteurFlux {
 public:
  void Ajouter(const std::uint8_t* octets, std::size_t n);

  std::uint64_t Octets() const { return NbOctets; }
  const TFrequences& Frequences() const { return Freq; }
  const TCompteurBits& Bits() const { return CompteurBits; }
  // Pearson's correlation of byte i with byte i + 1, the last paired with the
  // first; 1 for a stream whose bytes never vary (each predicts the next
  // exactly), 0 for fewer than two bytes.
  double CorrelationSerielle() const;

 private:
  TFrequences Freq{};
  TCompteurBits CompteurBits;
  std::uint64_t NbOctets = 0;
  std::uint64_t SommeProduits = 0;  // byte i times byte i + 1, without the wrap pair
  std::uint8_t Premier = 0;
  std::uint8_t Precedent = 0;
};

// Shannon entropy of the frequencies, in bits per byte (0 to 8).
double Entropie(const TFrequences& frequences);

// Chi-square of the frequencies against the uniform distribution (255 degrees
// of freedom). An empty count gives 0 and p = 1, as every test here does on
// an empty stream: no evidence either way.
TKhiDeux KhiDeuxUniforme(const TFrequences& frequences);

// Frequency (monobit) test on `bits` bits of which `uns` are ones.
double PMonobit(std::uint64_t uns, std::uint64_t bits);

// Runs test on `bits` bits with `uns` ones and `suites` runs. When the share
// of ones is too far from one half for the test to apply, the stream fails
// it: the p-value is 0.
double PSuites(std::uint64_t uns, std::uint64_t bits, std::uint64_t suites);

// Chi-square test of independence on a contingency table. Classes that never
// occur are left out, so the degrees of freedom are (rows used - 1) x
// (columns used - 1): 225 when all 16 of each occur. p = 1 when fewer than two
// classes of either side occur (nothing to test).
TKhiDeux KhiDeuxIndependance(const TTableContingence& table);

}  // namespace rzq::stats
