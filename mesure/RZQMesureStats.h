// MesurerStats: one row of `rzq stats`, free of Qt so that tests call it
// directly.
//
// A row is one plain input encrypted by a fresh encoder (one method, or the
// five at random) through ChiffrerEntree, the cipher stream that `rzq flux`
// writes; each piece of it goes through the statistics as soon as it is made,
// so memory stays the same whatever the size. The encoder's method counts give
// the block counts (each method has one block length); for the random input,
// each byte's block gives the pair (high four bits of the plain byte, of the
// block's first byte) of the independence test. The blocks themselves are
// known where each byte's block is seen (the random input) or where every
// block has one length (one method alone): there the equal bytes inside a
// block and the blocks equal to the one before are counted too.
//
// MesurerAvecControle also passes the same plain bytes through ChaCha20
// (RZQControle.h) and measures that stream by the same tests, but for those
// of the blocks, which a stream cipher has not.
//
// Single-threaded; draws from the process-wide generator (the control draws
// nothing).
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>
#include <vector>

#include "RZQControle.h"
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
  // When set, hears of each plain byte's block as the row encrypts it (the
  // row's own counts first), so that a caller builds on the row's stream
  // without encrypting it again.
  TBlocVu BlocVu{};
};

struct TLigneStats {
  TDemandeStats Demande;
  bool Controle = false;  // the control's row: ChaCha20 on the same plain bytes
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
  double PCorrelation = 1;
  TComptage VoisinsEgaux;
  std::array<TComptage, kMotsMax - kMotsMin + 1> MotsRepetes{};  // words of 2, 3, 4 bytes
  std::optional<TComptage> PairesBloc;                           // where the blocks are known
  std::optional<TComptage> BlocsRepetes;
  TSerie SerieOctets;
  std::vector<TSerie> SeriesBits;  // m = 2..kMotifsBitsMax
  // The smallest of the SeriesBits p-values times their number (at most 1):
  // one test for the family, so that its many p-values do not each add a
  // chance of a mark.
  double PSeriesBits = 1;

  // Share of the plain bytes that method m (1..5) encoded.
  double PartMethode(int m) const;
};

// A p-value under this is marked suspect (« ! »).
inline constexpr double kSeuilSuspect = 0.001;

// One test of a row: its key (the JSON's name for it), its p-value, and the
// letter that the narrow table shows when it is marked.
struct TResultatTest {
  const char* Cle;
  double P;
  char Lettre = '?';
  bool Suspect() const { return P < kSeuilSuspect; }
};

// Every test that ran on the row, in the table's order; a test that did not
// apply to the row (too few bytes, another input) is left out. Both the table
// and the measures across keys read the tests from here, so a new test is
// added in one place.
std::vector<TResultatTest> Tests(const TLigneStats& ligne);

// Whether the p-values of the test of this key are uniform on a sound
// stream, as judging many sequences assumes. Not those of the counts (equal
// neighbours, equal pairs in a block, repeated blocks and words): a Poisson
// count with a small expectation takes a few values only (a count of 0 gives
// p = 1). Nor the bit serial test's, the smallest of its 16 p-values times 16
// (at most 1), whose law leans towards 1.
bool PUniforme(std::string_view cle);

// One row. suivi, when given, hears of every piece of plain bytes encrypted and
// may stop the row by raising EInterruption. Raises Exception (French message)
// for an input without any byte; an error of the file's stream or of the core
// passes to the caller once everything is wiped.
TLigneStats MesurerStats(const TDemandeStats& demande, TSuivi* suivi = nullptr);

// The figures of a stream from its counts, as a row gives them (the blocks'
// only when blocs is given); for the control, and for tests on streams made by
// hand. The row's request and byte counts are left to the caller.
TLigneStats LigneDuFlux(const TCompteurFlux& compteur, const TCompteurBlocs* blocs = nullptr);

// A row and its control.
struct TMesureStats {
  TLigneStats Chiffre;
  TLigneStats Controle;
};

// The row as MesurerStats measures it (the same cipher stream), and the
// control's on the same plain bytes with the key cle.
TMesureStats MesurerAvecControle(const TDemandeStats& demande, const TCleControle& cle,
                                 TSuivi* suivi = nullptr);

}  // namespace rzq::stats
