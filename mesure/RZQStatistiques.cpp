/*
 * Reduces a stream to integer counts in one pass, then turns those counts into statistics and
 * p-values once the stream has ended. Ajouter cuts its input so that the 32-bit pair cells cannot
 * overflow, and AjouterMorceau feeds the byte, pair, bit and word counters, whose state carries
 * across calls: how the stream is cut does not change the result. The const methods read the
 * counts and may be called between two pieces. The free functions keep no state; the serial tests
 * start from PairesCycliques, take their patterns through MotifsBits and Raccourcir, and end in
 * Psi2 and SerieNist.
 */
#include "RZQStatistiques.h"

#include <algorithm>
#include <bit>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace rzq::stats {

namespace {

// Upper tail of the chi-square distribution with k degrees of freedom.
double QueueKhiDeux(double x, int k) {
  // The regularized upper incomplete gamma function Q(k/2, x/2) is this tail. It needs k > 0, so
  // callers return before reaching it when there is no degree of freedom.
  return boost::math::gamma_q(static_cast<double>(k) / 2.0, x / 2.0);
}

}  // namespace

void TCompteurBits::AjouterBit(bool bit) {
  if (NbBits > 0 && bit != Dernier) ++Changements;
  Dernier = bit;
  NbUns += bit;
  ++NbBits;
}

// Gives the same counts as eight calls of AjouterBit. Here the top bit is compared with the last
// bit of the byte before; the mask 0x7F then drops the top bit of the XOR, which would compare it
// with a shifted-in zero. For 0xB0 (10110000) the masked XOR is 1101000, so three changes inside
// the byte.
void TCompteurBits::AjouterOctet(std::uint8_t octet) {
  if (NbBits > 0 && ((octet >> 7) != 0) != Dernier) ++Changements;
  // Bit k differs from bit k - 1 where the byte and itself shifted by one
  // differ, over the seven pairs inside the byte.
  Changements += static_cast<std::uint64_t>(
      std::popcount(static_cast<std::uint8_t>((octet ^ (octet >> 1)) & 0x7F)));
  NbUns += static_cast<std::uint64_t>(std::popcount(octet));
  // The lowest bit comes last in stream order, so the next byte's top bit is compared with it.
  Dernier = (octet & 1) != 0;
  NbBits += 8;
}

TCompteurFlux::TCompteurFlux() : Paires(256 * 256, 0) {}

void TCompteurFlux::Ajouter(const std::uint8_t* octets, std::size_t n) {
  // A cell of 32 bits holds any count of a stream shorter than 4 GiB; past
  // that, the cells move into 64-bit ones before they could overflow.
  while (n > 0) {
    // The cells move only when more bytes arrive: a stream of exactly kReport bytes never
    // allocates Reports. After the reset, the piece below is at least one byte long, which
    // AjouterMorceau needs since it reads octets[0].
    if (DepuisReport == kReport) {
      if (Reports.empty()) Reports.assign(Paires.size(), 0);
      for (std::size_t i = 0; i < Paires.size(); ++i) Reports[i] += std::exchange(Paires[i], 0);
      DepuisReport = 0;
    }
    const auto morceau =
        static_cast<std::size_t>(std::min<std::uint64_t>(n, kReport - DepuisReport));
    AjouterMorceau(octets, morceau);
    DepuisReport += morceau;
    octets += morceau;
    n -= morceau;
  }
}

std::uint64_t TCompteurFlux::Paire(std::size_t i) const {
  return Paires[i] + (Reports.empty() ? 0 : Reports[i]);
}

// Needs n >= 1. NbOctets is raised only at the end, because its being 0 marks the stream's first
// byte, which has no neighbour before it and so enters no pair.
void TCompteurFlux::AjouterMorceau(const std::uint8_t* octets, std::size_t n) {
  std::size_t i = 0;
  if (NbOctets == 0) {
    Premier = octets[0];
    Precedent = octets[0];
    ++Freq[octets[0]];
    CompteurBits.AjouterOctet(octets[0]);
    i = 1;
  }
  std::uint32_t precedent = Precedent;
  std::uint32_t* paires = Paires.data();
  for (std::size_t k = i; k < n; ++k) {
    const std::uint8_t o = octets[k];
    ++Freq[o];
    ++paires[(precedent << 8) | o];
    CompteurBits.AjouterOctet(o);
    precedent = o;
  }
  Precedent = static_cast<std::uint8_t>(precedent);
  // The words, from the stream's first byte: the one begun in the piece
  // before completed byte by byte, then whole ones.
  for (std::size_t l = 0; l < Mots.size(); ++l) {
    TMots& mots = Mots[l];
    const std::size_t longueur = kMotsMin + l;
    std::size_t k = 0;
    const auto compter = [&mots](std::uint32_t mot) {
      if (mots.Complets > 0) mots.Repetes += mot == mots.Dernier;
      ++mots.Complets;
      mots.Dernier = mot;
    };
    // Runs until the pending word is complete or the piece is used up. With words of 3 bytes and
    // pieces of 4 then 5 bytes, the first piece gives one word and leaves one byte; two bytes of
    // the second complete that word, and its last three make another.
    for (; mots.Lus > 0 && k < n; ++k) {
      mots.EnCours = (mots.EnCours << 8) | octets[k];
      if (static_cast<std::size_t>(++mots.Lus) == longueur) {
        compter(mots.EnCours);
        mots.EnCours = 0;
        mots.Lus = 0;
      }
    }
    // If a whole word still fits, the loop above stopped with Lus at 0, so the stream's word
    // boundary is at k.
    if (k + longueur <= n) {
      std::uint32_t dernier = mots.Dernier;
      std::uint64_t repetes = 0;
      std::size_t fin = k + (n - k) / longueur * longueur;
      if (mots.Complets == 0) {  // the stream's first word has none before it
        dernier = 0;
        for (std::size_t j = 0; j < longueur; ++j) dernier = (dernier << 8) | octets[k + j];
        k += longueur;
        ++mots.Complets;
      }
      // Taken after the first word was skipped, since that one is already in Complets.
      const std::uint64_t avant = k;
      for (; k < fin; k += longueur) {
        std::uint32_t mot = 0;
        for (std::size_t j = 0; j < longueur; ++j) mot = (mot << 8) | octets[k + j];
        repetes += mot == dernier;
        dernier = mot;
      }
      mots.Complets += (k - avant) / longueur;
      mots.Repetes += repetes;
      mots.Dernier = dernier;
    }
    // Fewer than longueur bytes are left here, so this never completes a word; they wait in
    // EnCours for the next piece.
    for (; k < n; ++k) {
      mots.EnCours = (mots.EnCours << 8) | octets[k];
      ++mots.Lus;
    }
  }
  NbOctets += n;
}

TPaires TCompteurFlux::PairesCycliques() const {
  TPaires paires(Paires.size());
  for (std::size_t i = 0; i < paires.size(); ++i) paires[i] = Paire(i);
  // The wrap pair makes the counts sum to NbOctets. A stream of one byte is paired with itself.
  if (NbOctets > 0) ++paires[(std::size_t{Precedent} << 8) | Premier];
  return paires;
}

TComptage TCompteurFlux::VoisinsEgaux() const {
  TComptage c;
  for (std::size_t v = 0; v < 256; ++v) c.Compte += Paire((v << 8) | v);
  c.Attendu = NbOctets > 1 ? static_cast<double>(NbOctets - 1) / 256.0 : 0.0;
  return c;
}

TComptage TCompteurFlux::MotsRepetes(int longueur) const {
  // at() throws std::out_of_range for a length outside kMotsMin..kMotsMax; one that is too small
  // wraps to a huge index.
  const TMots& mots = Mots.at(static_cast<std::size_t>(longueur - kMotsMin));
  // The first word is compared with nothing. For example, 65537 words of 2 bytes make 65536
  // comparisons, so one repeat is expected.
  const std::uint64_t comparaisons = mots.Complets > 0 ? mots.Complets - 1 : 0;
  return {mots.Repetes,
          static_cast<double>(comparaisons) * std::pow(256.0, -static_cast<double>(longueur))};
}

// Because the pairs are cyclic, both sides of the correlation have the same sum and the same
// squares, and the byte frequencies suffice for them. For the bytes 0, 1, 0, 1 the sum and the sum
// of squares are 2 and the products 0: (4 x 0 - 4) / (4 x 2 - 4) = -1.
double TCompteurFlux::CorrelationSerielle() const {
  if (NbOctets < 2) return 0.0;
  long double somme = 0;
  long double carres = 0;
  for (int v = 0; v < 256; ++v) {
    somme += static_cast<long double>(Freq[v]) * v;
    carres += static_cast<long double>(Freq[v]) * v * v;
  }
  std::uint64_t sommeProduits = 0;  // fits: at most 255² per pair
  for (std::uint64_t x = 1; x < 256; ++x) {
    std::uint64_t ligne = 0;
    for (std::uint64_t y = 1; y < 256; ++y) ligne += y * Paire((x << 8) | y);
    sommeProduits += x * ligne;
  }
  const auto n = static_cast<long double>(NbOctets);
  const long double produits =
      static_cast<long double>(sommeProduits) + static_cast<long double>(Precedent) * Premier;
  const long double variance = n * carres - somme * somme;
  if (variance == 0) return 1.0;
  return static_cast<double>((n * produits - somme * somme) / variance);
}

// Comparaisons has five cells and valeur holds 32 bits, hence the limit of 4 bytes. A block 7, 7,
// 7, 2 adds 6 pairs, 3 of them equal.
void TCompteurBlocs::Ajouter(const std::uint8_t* bloc, std::size_t longueur) {
  std::uint32_t valeur = 0;
  for (std::size_t i = 0; i < longueur; ++i) {
    valeur = (valeur << 8) | bloc[i];
    for (std::size_t j = i + 1; j < longueur; ++j) Egales += bloc[i] == bloc[j];
  }
  Paires += longueur * (longueur - 1) / 2;
  // The lengths must match because valeur alone does not tell blocks apart: 0, 5 and 0, 0, 5 both
  // give 5. A change of length makes no comparison, so it adds nothing to the expectation either.
  if (NbBlocs > 0 && longueur == LongueurDerniere) {
    ++Comparaisons[longueur];
    Repetes += valeur == Dernier;
  }
  Dernier = valeur;
  LongueurDerniere = longueur;
  ++NbBlocs;
}

TComptage TCompteurBlocs::PairesEgales() const {
  return {Egales, static_cast<double>(Paires) / 256.0};
}

TComptage TCompteurBlocs::Repetitions() const {
  TComptage c{Repetes, 0.0};
  for (std::size_t l = 1; l < Comparaisons.size(); ++l) {
    c.Attendu += static_cast<double>(Comparaisons[l]) * std::pow(256.0, -static_cast<double>(l));
  }
  return c;
}

double Entropie(const TFrequences& frequences) {
  std::uint64_t total = 0;
  for (const std::uint64_t f : frequences) total += f;
  if (total == 0) return 0.0;
  double h = 0;
  for (const std::uint64_t f : frequences) {
    // An absent value adds nothing to the entropy, while 0 x log2(0) would give NaN.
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
    khi.Statistique += ecart * ecart / attendu;
  }
  khi.P = QueueKhiDeux(khi.Statistique, khi.DegresLiberte);
  return khi;
}

double PMonobit(std::uint64_t uns, std::uint64_t bits) {
  if (bits == 0) return 1.0;
  // The gap between ones and zeros. With 60 ones in 100 bits it is 20, and erfc(20 / sqrt(200)) is
  // about 0.046.
  const double s = std::fabs(2.0 * static_cast<double>(uns) - static_cast<double>(bits));
  return boost::math::erfc(s / std::sqrt(2.0 * static_cast<double>(bits)));
}

double PSuites(std::uint64_t uns, std::uint64_t bits, std::uint64_t suites) {
  if (bits == 0) return 1.0;
  const double n = static_cast<double>(bits);
  const double pi = static_cast<double>(uns) / n;
  if (std::fabs(pi - 0.5) >= 2.0 / std::sqrt(n)) return 0.0;
  const double attendu = 2.0 * n * pi * (1.0 - pi);
  // With 100 bits, half of them ones, 50 runs are expected; 60 runs give erfc(10 / 7.07), about
  // 0.046.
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
  if (lignesVues < 2 || colonnesVues < 2) {
    // An empty table would otherwise keep (0 - 1) x (0 - 1) = 1 degree of freedom.
    khi.DegresLiberte = 0;
    return khi;
  }
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 16; ++j) {
      // An unused class has an expectation of 0, which would divide 0 by 0.
      if (lignes[i] == 0 || colonnes[j] == 0) continue;
      const double attendu = static_cast<double>(lignes[i]) * static_cast<double>(colonnes[j]) /
                             static_cast<double>(total);
      const double ecart = static_cast<double>(table[i][j]) - attendu;
      khi.Statistique += ecart * ecart / attendu;
    }
  }
  khi.P = QueueKhiDeux(khi.Statistique, khi.DegresLiberte);
  return khi;
}

double PComptage(const TComptage& comptage) {
  const auto k = static_cast<double>(comptage.Compte);
  const double mu = comptage.Attendu;
  // Nothing was expected, so a single event contradicts the hypothesis outright.
  if (mu <= 0) return comptage.Compte == 0 ? 1.0 : 0.0;
  const double bas = boost::math::gamma_q(k + 1.0, mu);            // P(X <= k)
  const double haut = k == 0 ? 1.0 : boost::math::gamma_p(k, mu);  // P(X >= k)
  // Both tails include k itself, so twice the smaller can pass 1. For k = 0 and mu = 3, bas is
  // exp(-3), about 0.05, and p about 0.1.
  return std::min(1.0, 2.0 * std::min(bas, haut));
}

double PCorrelationSerielle(double r, std::uint64_t n) {
  // The variance divides by n - 2, so it needs at least three bytes.
  if (n < 3) return 1.0;
  const auto m = static_cast<double>(n);
  const double moyenne = -1.0 / (m - 1.0);
  const double ecart = m / ((m - 1.0) * std::sqrt(m - 2.0));
  return boost::math::erfc(std::fabs(r - moyenne) / (ecart * std::sqrt(2.0)));
}

double Psi2(const std::vector<std::uint64_t>& comptes, std::uint64_t n) {
  if (n == 0) return 0.0;
  long double carres = 0;
  for (const std::uint64_t c : comptes) carres += static_cast<long double>(c) * c;
  const auto total = static_cast<long double>(n);
  // The expanded form of the chi-square against equal counts. For counts 6 and 4, n = 10: 2 / 10 x
  // 52 - 10 = 0.4, the same as 1/5 + 1/5.
  return static_cast<double>(static_cast<long double>(comptes.size()) / total * carres - total);
}

TSerie SerieNist(double psi2m, double psi2m1, double psi2m2, double symboles, int m) {
  // Degrees of freedom q^m - q^(m-1) and (q - 1)² q^(m-2): 2^(m-1) and
  // 2^(m-2) for bits.
  const double qm2 = std::pow(symboles, m - 2);
  const double ddl1 = qm2 * symboles * (symboles - 1.0);
  const double ddl2 = qm2 * (symboles - 1.0) * (symboles - 1.0);
  const double nabla = psi2m - psi2m1;
  const double nabla2 = psi2m - 2.0 * psi2m1 + psi2m2;
  // gamma_q takes no negative argument, and rounding can bring a difference of nearly equal values
  // just under 0, hence the clamps.
  return {boost::math::gamma_q(ddl1 / 2.0, std::max(0.0, nabla) / 2.0),
          boost::math::gamma_q(ddl2 / 2.0, std::max(0.0, nabla2) / 2.0)};
}

namespace {

// The counts of the patterns one bit shorter: the sum over the last bit.
std::vector<std::uint64_t> Raccourcir(const std::vector<std::uint64_t>& motifs) {
  std::vector<std::uint64_t> courts(motifs.size() / 2);
  // Pattern p followed by a 0 is 2p, by a 1 is 2p + 1: the counts of 100 and 101 add up to that of
  // 10. This is exact because cyclic counts start one pattern of each length at each bit.
  for (std::size_t p = 0; p < courts.size(); ++p) courts[p] = motifs[2 * p] + motifs[2 * p + 1];
  return courts;
}

}  // namespace

std::vector<std::uint64_t> MotifsBits(const TPaires& paires, int m) {
  if (m < 1 || m > kMotifsBitsMax || paires.size() != 256 * 256) {
    throw std::invalid_argument("MotifsBits: m from 1 to 9, over 65536 pairs");
  }
  // The windows of kMotifsBitsMax bits that end at each bit of the second
  // byte, then each shorter length from the one above.
  std::vector<std::uint64_t> motifs(std::size_t{1} << kMotifsBitsMax, 0);
  for (std::uint32_t paire = 0; paire < paires.size(); ++paire) {
    const std::uint64_t c = paires[paire];
    if (c == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      // Bit 0 shifts by 7 and keeps the whole first byte and the top bit of the second; bit 7
      // keeps the first byte's last bit and the whole second byte. Each pair gives eight windows,
      // so the counts sum to 8 per byte.
      motifs[(paire >> (7 - bit)) & ((1u << kMotifsBitsMax) - 1)] += c;
    }
  }
  for (int longueur = kMotifsBitsMax; longueur > m; --longueur) motifs = Raccourcir(motifs);
  return motifs;
}

std::vector<TSerie> SeriesBits(const TPaires& paires) {
  std::uint64_t octets = 0;
  for (const std::uint64_t c : paires) octets += c;
  const std::uint64_t bits = 8 * octets;
  std::vector<double> psi2(kMotifsBitsMax + 1, 0.0);  // ψ²_0 = 0
  std::vector<std::uint64_t> motifs = MotifsBits(paires, kMotifsBitsMax);
  // Goes downwards because shorter counts come from longer ones; the p-values wait for the second
  // loop, as each needs the two shorter lengths.
  for (int m = kMotifsBitsMax; m >= 1; --m) {
    psi2[m] = Psi2(motifs, bits);
    if (m > 1) motifs = Raccourcir(motifs);
  }
  std::vector<TSerie> series;
  for (int m = 2; m <= kMotifsBitsMax; ++m) {
    series.push_back(SerieNist(psi2[m], psi2[m - 1], psi2[m - 2], 2.0, m));
  }
  return series;
}

// Both arguments must come from the same stream, since n is taken from the frequencies and used
// for the cyclic pairs too.
TSerie SerieOctets(const TPaires& paires, const TFrequences& frequences) {
  std::uint64_t octets = 0;
  for (const std::uint64_t f : frequences) octets += f;
  const std::vector<std::uint64_t> simples(frequences.begin(), frequences.end());
  return SerieNist(Psi2(paires, octets), Psi2(simples, octets), 0.0, 256.0, 2);
}

}  // namespace rzq::stats
