// The cipher judged across many keys (`rzq evaluate`), free of Qt.
//
// A key is a seed of the process-wide generator (32 bits: the whole key).
// MesurerCle measures one key: for each method asked, the sequences of every
// data type go through MesurerStats, whose Tests() are read whatever they are,
// and the avalanche curves are counted. TComptesEvaluation keeps only integer
// counts over the keys measured (passes, p-value bins, differing bits), so
// that slices measured apart add up to exactly the figures of the whole run
// in any order. The rules that read the counts (proportion passing with its
// bounds, p-value uniformity) are the free functions below.
//
// Data types, for a key K and a method:
//  - a, random, rising: the rows of `rzq stats --seed K` (random: random
//    plain bytes under a random key);
//  - low_density, high_density: every 128-bit block with at most two ones
//    (or two zeros), 132112 plain bytes, the generator seeded with K;
//  - plain_avalanche: a plain text P made from K (not from the generator)
//    against P with one bit flipped, both encrypted from the generator seeded
//    with K. Up to the flipped byte both streams are the same blocks, so the
//    block of the flipped byte starts at the same cipher offset c in both;
//    byte d of the sequence is cipher byte c + d of one stream XOR the same
//    byte of the other, up to the shorter stream's end. Distance d counts
//    cipher bytes from the flipped byte's block, whatever the lengths of
//    the blocks that follow;
//  - key_avalanche: P encrypted under K and under K with one bit flipped,
//    XORed byte by byte from the first cipher byte (d = cipher offset);
//  - plain_cipher_correlation: each cipher byte XOR the plain byte that it
//    encodes, over the random input of K (the stream of the random row).
// The avalanche sequences and the correlation sequence are measured as they
// are (TDemandeStats::Brut), not encrypted again.
//
// Single-threaded; MesurerCle seeds and draws from the process-wide generator.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RZQMesureStats.h"
#include "RZQSuivi.h"

namespace rzq::stats {

enum class TTypeDonnees {
  A,
  Aleatoire,
  Croissante,
  FaibleDensite,
  ForteDensite,
  AvalancheClair,
  AvalancheCle,
  CorrelationClairChiffre,
};
inline constexpr int kNbTypesDonnees = 8;
// The JSON's name of a data type ("a", "random", ..., "plain_cipher_correlation").
const char* CleTypeDonnees(TTypeDonnees type);

// Test level of each sequence, and the p-value bins of the uniformity.
inline constexpr double kAlpha = 0.01;
inline constexpr int kNbClasses = 10;
// Uniformity fails below this, and is judged from this many sequences on.
inline constexpr double kSeuilUniformite = 0.0001;
inline constexpr std::uint64_t kSequencesUniformite = 55;

// The plain bytes flipped (byte, bit from the most significant) for the
// plaintext avalanche, and the seed bits flipped for the key avalanche.
inline constexpr std::array<std::array<int, 2>, 4> kInversionsClair = {
    {{0, 0}, {10, 3}, {100, 5}, {1000, 7}}};
inline constexpr std::array<int, 5> kBitsCle = {0, 7, 15, 23, 31};
// Distances of the avalanche curves, in cipher bytes.
inline constexpr int kDistances = 256;

// What the whole run asks; the same in every worker and every slice.
struct TPlanEvaluation {
  std::uint32_t Graine = 0;        // the run's seed: key i derives from it
  std::uint64_t Cles = 0;          // keys of the whole run
  std::uint64_t Octets = 100'000;  // plain bytes of each made input (but the densities')
  std::vector<int> Methodes = {0};
};
// Plain bytes that the flips need before and after them.
inline constexpr std::uint64_t kOctetsMinEvaluation = 10'000;

// Key i of the run (a function of the run's seed and i only).
std::uint32_t CleNumero(std::uint32_t graine, std::uint64_t i);

// The method of a control row: the same plain bytes through ChaCha20, keyed
// from the key (`rzq stats`'s control row), measured by the same tests.
inline constexpr int kMethodeControle = -1;

// One tested sequence of a key.
struct TSequenceMesuree {
  TTypeDonnees Type;
  int Methode;
  std::vector<std::pair<std::string, double>> Tests;  // Tests()'s keys and p-values
};

// Differing cipher bits at each distance, summed over a key's flips.
using TCourbeCle = std::array<std::uint32_t, kDistances>;

struct TMesureCle {
  std::uint64_t Numero = 0;
  std::uint32_t Cle = 0;
  std::vector<TSequenceMesuree> Sequences;
  // Per method asked (in the plan's order): [0] plaintext, [1] key avalanche.
  std::vector<std::array<TCourbeCle, 2>> Courbes;
};

// One key, every method of the plan. suivi hears of the plain bytes
// encrypted and may stop the key by raising EInterruption.
TMesureCle MesurerCle(const TPlanEvaluation& plan, std::uint64_t numero, TSuivi* suivi = nullptr);

// Adds to courbe, for d < kDistances, the bits that differ between
// a[debut + d] and b[debut + d] (no more than both streams hold). Returns the
// number of distances counted.
int AjouterDifferences(const std::uint8_t* a, std::size_t na, const std::uint8_t* b, std::size_t nb,
                       std::size_t debut, TCourbeCle& courbe);

// The counts of one (data type, method, test).
struct TComptesTest {
  std::uint64_t Sequences = 0;
  std::uint64_t Reussites = 0;  // p >= kAlpha
  std::array<std::uint64_t, kNbClasses> Classes{};
};

// The counts of one avalanche curve (kind, method) over the keys.
struct TComptesCourbe {
  std::uint64_t Cles = 0;
  std::array<std::uint64_t, kDistances> Somme{};   // of each key's differing bits
  std::array<std::uint64_t, kDistances> Carres{};  // of their squares
};

// Every count of a run or of a slice. Rows keep the order in which they first
// came, which is the same for every key (data type, method, Tests() order).
class TComptesEvaluation {
 public:
  struct TCleLigne {
    int Type;
    int Methode;
    std::string Test;
    auto operator<=>(const TCleLigne&) const = default;
  };

  void Ajouter(const TMesureCle& mesure, const std::vector<int>& methodes);
  // Raises std::invalid_argument on a row order that disagrees with ours.
  void Fusionner(const TComptesEvaluation& autres);

  std::vector<TCleLigne> Ordre;
  std::map<TCleLigne, TComptesTest> Lignes;
  // [method index][kind]
  std::vector<std::array<TComptesCourbe, 2>> Courbes;
  // Keys measured, as disjoint ranges [debut, fin) in increasing order.
  std::vector<std::array<std::uint64_t, 2>> Plages;
  std::uint64_t ClesMesurees() const;

 private:
  void AjouterPlage(std::uint64_t debut, std::uint64_t fin);
  TComptesTest& Ligne(const TCleLigne& cle);
};

// Proportion passing: the expected 1 - alpha and its bounds
// p̂ ± 3 sqrt(p̂ (1 - p̂) / m) for m sequences.
struct TBornesProportion {
  double Attendue;
  double Basse;
  double Haute;
};
TBornesProportion BornesProportion(std::uint64_t sequences);
// The bin of a p-value (tenths, 1 in the last).
int ClasseP(double p);
// Uniformity of the p-values: igamc(9/2, chi²/2) of the ten bins' chi-square
// against m/10 each; 1 for no sequence.
double PUniformite(const std::array<std::uint64_t, kNbClasses>& classes);

// The verdict of a row.
struct TVerdictLigne {
  double Proportion;
  TBornesProportion Bornes;
  double PUniformite;
  bool ProportionHors;  // outside its bounds
  bool UniformiteJugee;  // a test of uniform p-values, with enough sequences
  bool UniformiteHors;   // judged, and below kSeuilUniformite
};
// uniforme: the test's p-values are uniform on a sound stream (PUniforme).
// For another test only too few passes are marked, and the uniformity is not
// judged (UniformiteJugee false).
TVerdictLigne Juger(const TComptesTest& comptes, bool uniforme = true);

// Mean fraction of differing bits at each distance, and its spread (standard
// deviation across keys of each key's fraction).
struct TCourbeMoyenne {
  std::array<double, kDistances> Moyenne{};
  std::array<double, kDistances> Ecart{};
};
// bitsParCle: the cipher bits compared at one distance for one key (8 per flip).
TCourbeMoyenne Moyenne(const TComptesCourbe& comptes, int bitsParCle);

}  // namespace rzq::stats
