// MesurerStats: one row of `rzq stats`, free of Qt so that tests call it
// directly.
//
// A row is one plain input encrypted by a fresh encoder (one method, or the
// five at random) through ChiffrerEntree, the cipher stream that `rzq flux`
// writes; each piece of it goes through the statistics as soon as it is made,
// so memory stays the same whatever the size. The encoder's method counts give
// the block counts (each method has one block length); for the random input,
// each byte's block gives the pair (high four bits of the plain byte, of the
// block's first byte) of the independence test.
//
// Single-threaded; draws from the process-wide generator.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

#include "RZQFluxEntree.h"
#include "RZQStatistiques.h"
#include "RZQSuivi.h"

namespace rzq::stats {

// The random input's independence test needs at least this many bytes.
inline constexpr std::uint64_t kOctetsIndependance = 100'000;

struct TDemandeStats {
  TEntree Entree = TEntree::A;
  int Methode = 0;                  // 0: the five at random for each byte; 1..5: that method alone
  std::uint64_t Octets = 0;         // plain bytes of a made input (not of a file)
  std::istream* Fichier = nullptr;  // TEntree::Fichier: read from its position to its end
  // TEntree::Fichier: its bytes measured as they are, not encrypted (a
  // sequence made from cipher streams, as `rzq evaluate` tests them); no block.
  bool Brut = false;
};

struct TLigneStats {
  TDemandeStats Demande;
  std::uint64_t OctetsClairs = 0;
  std::uint64_t OctetsChiffres = 0;
  std::array<std::uint64_t, 3> Blocs{};            // blocks of 2, 3 and 4 bytes
  std::array<std::uint64_t, 5> ComptesMethodes{};  // plain bytes per method, as the encoder counted
  TFrequences Frequences{};                        // of the cipher bytes
  double EntropieBits = 0;
  TKhiDeux KhiDeux;
  double CorrelationSerielle = 0;
  double PMonobit = 1;
  double PSuites = 1;
  std::optional<TKhiDeux> Independance;  // the random input with enough bytes only

  // Share of the plain bytes that method m (1..5) encoded.
  double PartMethode(int m) const;
};

// A p-value under this is marked suspect (« ! »).
inline constexpr double kSeuilSuspect = 0.001;

// One test of a row: its key (the JSON's name for it) and its p-value.
struct TResultatTest {
  const char* Cle;
  double P;
  bool Suspect() const { return P < kSeuilSuspect; }
};

// Every test that ran on the row, in the table's order; a test that did not
// apply to the row (too few bytes, another input) is left out. Both the table
// and the measures across keys read the tests from here, so a new test is
// added in one place.
std::vector<TResultatTest> Tests(const TLigneStats& ligne);

// One row. suivi, when given, hears of every piece of plain bytes encrypted and
// may stop the row by raising EInterruption. Raises Exception (French message)
// for an input without any byte; an error of the file's stream or of the core
// passes to the caller once everything is wiped.
TLigneStats MesurerStats(const TDemandeStats& demande, TSuivi* suivi = nullptr);

}  // namespace rzq::stats
