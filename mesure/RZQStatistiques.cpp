/*
 * Gathers counts from a byte stream in one pass, then turns them into entropy, correlation and
 * p-values. The stream counter passes each byte on to the bit counter and remembers the last one,
 * so cutting the stream into different pieces changes no result. The free functions work on counts
 * alone and return neutral values for empty ones, which also keeps them from dividing by zero.
 */
#include "RZQStatistiques.h"

#include <bit>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>

namespace rzq::stats {

namespace {

// Upper tail of the chi-square distribution with k degrees of freedom.
double QueueKhiDeux(double x, int k) {
  return boost::math::gamma_q(static_cast<double>(k) / 2.0, x / 2.0);
}

}  // namespace

void TCompteurBits::AjouterBit(bool bit) {
  if (NbBits > 0 && bit != Dernier) ++Changements;
  Dernier = bit;
  NbUns += bit;
  ++NbBits;
}

// Gives the same counts as eight AjouterBit calls. For 0xB0 (10110000) the masked XOR is 01101000,
// so 3 changes, and 3 ones; as the first byte that makes 4 runs. The mask drops the top bit, whose
// neighbour is in the previous byte and is compared separately.
void TCompteurBits::AjouterOctet(std::uint8_t octet) {
  if (NbBits > 0 && ((octet >> 7) != 0) != Dernier) ++Changements;
  // Bit k differs from bit k - 1 where the byte and itself shifted by one
  // differ, over the seven pairs inside the byte.
  Changements += static_cast<std::uint64_t>(
      std::popcount(static_cast<std::uint8_t>((octet ^ (octet >> 1)) & 0x7F)));
  NbUns += static_cast<std::uint64_t>(std::popcount(octet));
  Dernier = (octet & 1) != 0;
  NbBits += 8;
}

void TCompteurFlux::Ajouter(const std::uint8_t* octets, std::size_t n) {
  if (n == 0) return;
  std::size_t i = 0;
  // The first byte of the stream has no predecessor, so it adds no product; it is kept for the
  // wrap pair.
  if (NbOctets == 0) {
    Premier = octets[0];
    Precedent = octets[0];
    ++Freq[octets[0]];
    CompteurBits.AjouterOctet(octets[0]);
    i = 1;
  }
  std::uint64_t produits = 0;
  std::uint8_t precedent = Precedent;
  for (; i < n; ++i) {
    const std::uint8_t o = octets[i];
    ++Freq[o];
    produits += std::uint64_t{precedent} * o;
    CompteurBits.AjouterOctet(o);
    precedent = o;
  }
  SommeProduits += produits;
  Precedent = precedent;
  NbOctets += n;
}

double TCompteurFlux::CorrelationSerielle() const {
  if (NbOctets < 2) return 0.0;
  long double somme = 0;
  long double carres = 0;
  for (int v = 0; v < 256; ++v) {
    somme += static_cast<long double>(Freq[v]) * v;
    carres += static_cast<long double>(Freq[v]) * v * v;
  }
  const auto n = static_cast<long double>(NbOctets);
  // Closing the circle gives both sides of the pairs the same sum and squares, so the frequencies
  // suffice for them. Bytes 1, 2, 3: products 2 + 6 + 3 = 11, sum 6, squares 14, hence (33 - 36) /
  // (42 - 36) = -0.5.
  const long double produits =
      static_cast<long double>(SommeProduits) + static_cast<long double>(Precedent) * Premier;
  const long double variance = n * carres - somme * somme;
  if (variance == 0) return 1.0;
  return static_cast<double>((n * produits - somme * somme) / variance);
}

double Entropie(const TFrequences& frequences) {
  std::uint64_t total = 0;
  for (const std::uint64_t f : frequences) total += f;
  if (total == 0) return 0.0;
  double h = 0;
  for (const std::uint64_t f : frequences) {
    // A value that never occurs adds nothing; log2(0) would turn the sum into NaN.
    if (f == 0) continue;
    const double p = static_cast<double>(f) / static_cast<double>(total);
    h -= p * std::log2(p);
  }
  return h;
}

TKhiDeux KhiDeuxUniforme(const TFrequences& frequences) {
  TKhiDeux khi;
  khi.DegresLiberte = 255;
  std::uint64_t total = 0;
  for (const std::uint64_t f : frequences) total += f;
  if (total == 0) return khi;
  const double attendu = static_cast<double>(total) / 256.0;
  for (const std::uint64_t f : frequences) {
    const double ecart = static_cast<double>(f) - attendu;
    // For 256 equal bytes, 1 of each value is expected: 255 squared plus 255 times 1 gives 65280.
    khi.Statistique += ecart * ecart / attendu;
  }
  khi.P = QueueKhiDeux(khi.Statistique, khi.DegresLiberte);
  return khi;
}

double PMonobit(std::uint64_t uns, std::uint64_t bits) {
  if (bits == 0) return 1.0;
  // The gap between ones and zeros: 60 ones in 100 bits give 20, and a p-value of about 0.046.
  const double s = std::fabs(2.0 * static_cast<double>(uns) - static_cast<double>(bits));
  return boost::math::erfc(s / std::sqrt(2.0 * static_cast<double>(bits)));
}

double PSuites(std::uint64_t uns, std::uint64_t bits, std::uint64_t suites) {
  if (bits == 0) return 1.0;
  const double n = static_cast<double>(bits);
  const double pi = static_cast<double>(uns) / n;
  if (std::fabs(pi - 0.5) >= 2.0 / std::sqrt(n)) return 0.0;
  // Runs expected for this share of ones: 100 bits with 50 ones give 50. Finding 60 instead gives
  // a p-value of about 0.046.
  const double attendu = 2.0 * n * pi * (1.0 - pi);
  return boost::math::erfc(std::fabs(static_cast<double>(suites) - attendu) /
                           (2.0 * std::sqrt(2.0 * n) * pi * (1.0 - pi)));
}

TKhiDeux KhiDeuxIndependance(const TTableContingence& table) {
  std::array<std::uint64_t, 16> lignes{};
  std::array<std::uint64_t, 16> colonnes{};
  std::uint64_t total = 0;
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 16; ++j) {
      lignes[i] += table[i][j];
      colonnes[j] += table[i][j];
      total += table[i][j];
    }
  }
  int lignesVues = 0;
  int colonnesVues = 0;
  for (int i = 0; i < 16; ++i) {
    lignesVues += lignes[i] > 0;
    colonnesVues += colonnes[i] > 0;
  }
  TKhiDeux khi;
  khi.DegresLiberte = (lignesVues - 1) * (colonnesVues - 1);
  // An empty table has no class on either side, and the product above would be (-1) x (-1) = 1,
  // hence the reset to 0.
  if (lignesVues < 2 || colonnesVues < 2) {
    khi.DegresLiberte = 0;
    return khi;
  }
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 16; ++j) {
      // An unused row or column has an expected count of 0, which would make the term 0 / 0.
      if (lignes[i] == 0 || colonnes[j] == 0) continue;
      // Row total times column total over the grand total: 40 and 50 out of 200 give 10 expected
      // pairs.
      const double attendu = static_cast<double>(lignes[i]) * static_cast<double>(colonnes[j]) /
                             static_cast<double>(total);
      const double ecart = static_cast<double>(table[i][j]) - attendu;
      khi.Statistique += ecart * ecart / attendu;
    }
  }
  khi.P = QueueKhiDeux(khi.Statistique, khi.DegresLiberte);
  return khi;
}

}  // namespace rzq::stats
