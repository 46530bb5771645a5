// The statistics of `rzq stats` on a byte stream, free of Qt.
//
// TCompteurFlux takes a stream in pieces, in one pass, and keeps only counts:
// the frequency of each byte value and of each pair of neighbouring bytes, the
// first and the last byte, on the bits (most significant bit of each byte
// first) the number of ones and of runs, and the words of 2, 3 and 4 bytes
// (the stream cut from its start) equal to the word before them.
// TCompteurBlocs counts, over the cipher blocks, the equal bytes inside a block
// and the blocks equal to the one before. The figures are computed from those
// counts by the free functions below, which tests also call on hand-made
// counts. P-values come from Boost.Math.
//
// What these tests find is bias and structure that a uniform stream would not
// show (a skewed byte distribution, a link between neighbours, bytes that are
// never or too often equal, repeats); passing them proves nothing about the
// cipher's security. One thread per object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// A count of events and what a uniform stream gives on average.
struct TComptage {
  std::uint64_t Compte = 0;
  double Attendu = 0;
};

// Counts of the pairs (byte i, byte i + 1): index 256 x byte i + byte i + 1.
using TPaires = std::vector<std::uint64_t>;

// The words of kMotsMin to kMotsMax bytes.
inline constexpr int kMotsMin = 2;
inline constexpr int kMotsMax = 4;

class TCompteurFlux {
 public:
  TCompteurFlux();
  void Ajouter(const std::uint8_t* octets, std::size_t n);

  std::uint64_t Octets() const { return NbOctets; }
  const TFrequences& Frequences() const { return Freq; }
  const TCompteurBits& Bits() const { return CompteurBits; }
  // Pearson's correlation of byte i with byte i + 1, the last paired with the
  // first; 1 for a stream whose bytes never vary (each predicts the next
  // exactly), 0 for fewer than two bytes.
  double CorrelationSerielle() const;
  // The pairs of neighbours, the last byte paired with the first (n pairs for
  // n bytes, as the serial tests count them).
  TPaires PairesCycliques() const;
  // Neighbours that are equal (n - 1 pairs, no wrap).
  TComptage VoisinsEgaux() const;
  // Words of `longueur` bytes (kMotsMin..kMotsMax), the stream cut into
  // words from its first byte, equal to the word before (a last word cut
  // short counts for nothing).
  TComptage MotsRepetes(int longueur) const;

 private:
  void AjouterMorceau(const std::uint8_t* octets, std::size_t n);
  std::uint64_t Paire(std::size_t i) const;

  TFrequences Freq{};
  std::vector<std::uint32_t> Paires;   // without the wrap pair
  std::vector<std::uint64_t> Reports;  // the cells moved out of Paires; empty until then
  static constexpr std::uint64_t kReport = 0xFFFFFFFFu;  // pairs that a 32-bit cell holds
  std::uint64_t DepuisReport = 0;                        // bytes counted since the last move
  TCompteurBits CompteurBits;
  std::uint64_t NbOctets = 0;
  std::uint8_t Premier = 0;
  std::uint8_t Precedent = 0;
  struct TMots {
    std::uint32_t EnCours = 0;  // the bytes of the word being read
    int Lus = 0;                // how many of them
    std::uint32_t Dernier = 0;  // the last complete word
    std::uint64_t Complets = 0;
    std::uint64_t Repetes = 0;
  };
  std::array<TMots, kMotsMax - kMotsMin + 1> Mots{};
};

// The cipher blocks, one at a time.
class TCompteurBlocs {
 public:
  // A block of 1 to 4 bytes.
  void Ajouter(const std::uint8_t* bloc, std::size_t longueur);

  std::uint64_t Blocs() const { return NbBlocs; }
  // Pairs of bytes of one block that are equal.
  TComptage PairesEgales() const;
  // Blocks equal to the one before (same length and bytes).
  TComptage Repetitions() const;

 private:
  std::uint64_t NbBlocs = 0;
  std::uint64_t Paires = 0;
  std::uint64_t Egales = 0;
  std::uint64_t Repetes = 0;
  std::array<std::uint64_t, 5> Comparaisons{};  // neighbour blocks of the same length, by length
  std::uint32_t Dernier = 0;
  std::size_t LongueurDerniere = 0;
};

// The two p-values of the serial test of NIST SP 800-22 (∇ψ² and ∇²ψ²).
struct TSerie {
  double P1 = 1;
  double P2 = 1;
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

// Two-sided p-value of a count of rare events against its expectation, the
// count taken as Poisson (as the counts above are, near enough, for a uniform
// stream): twice the smaller tail, at most 1.
double PComptage(const TComptage& comptage);

// P-value of the cyclic serial correlation r of n bytes against its mean
// -1/(n - 1) and variance n² / ((n - 1)² (n - 2)) for independent bytes; 1 for
// fewer than three bytes.
double PCorrelationSerielle(double r, std::uint64_t n);

// ψ² of the serial test: cellules / n x the sum of the squared counts, - n,
// for the counts of the `cellules` overlapping patterns of n symbols (cyclic).
double Psi2(const std::vector<std::uint64_t>& comptes, std::uint64_t n);

// The serial test from ψ²_m, ψ²_m-1 and ψ²_m-2 for patterns of m symbols out
// of `symboles` values (2 for bits, 256 for bytes); ψ²_0 is 0.
TSerie SerieNist(double psi2m, double psi2m1, double psi2m2, double symboles, int m);

// The longest bit patterns that the pairs of bytes hold whole: every window
// of up to 9 bits that ends in a byte starts in it or in the byte before.
inline constexpr int kMotifsBitsMax = 9;

// The cyclic counts of the overlapping patterns of m bits (1..kMotifsBitsMax,
// most significant bit first) from the cyclic pairs of neighbour bytes.
std::vector<std::uint64_t> MotifsBits(const TPaires& paires, int m);

// The serial test on the bits for m = 2..kMotifsBitsMax, and on the bytes
// (m = 2), from the cyclic pairs; index m - 2.
std::vector<TSerie> SeriesBits(const TPaires& paires);
TSerie SerieOctets(const TPaires& paires, const TFrequences& frequences);

}  // namespace rzq::stats
