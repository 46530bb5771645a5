// TIARand: the system's one source of randomness.
//
// IA (indirection, addition) over 256 words with ALPHA = 8, its memory set up by
// ISAAC's initialisation, its outputs handed out in ISAAC's order (index 255 down
// to 0). The seed is a sample of the running machine's state that the generator
// gathers itself (GatherEntropy). The whole state is key material: built with
// new, the generator lives in a secret region (RZQMemoireSecrete.h); it is
// wiped on destruction and never printed.
//
// One instance is used by one thread at a time; it takes no lock. The system
// creates exactly one, GenerateurCommun() in RZQTools.h. The seeding operations
// are public so that tests and tools can put a generator into a known state;
// Ensemencer is the one way to seed it from a number (`rzq --seed`).
#pragma once

#include <algorithm>
#include <cstdint>

#include "RZQCrochetTest.h"
#include "RZQMemoireSecrete.h"

namespace rzq {

class TIARand : public TObjetSecret {
 public:
  static constexpr int kTaille = 256;                // words in a batch and in the memory
  static constexpr int kOctetsGraine = 4 * kTaille;  // bytes in the seed area

  TIARand();   // all zero, then Reset: seeded from the machine's state
  ~TIARand();  // Clear: nothing of the state outlives the object
  TIARand(const TIARand&) = delete;
  TIARand& operator=(const TIARand&) = delete;

  // Sets every field to zero.
  void Clear();
  // Discards the whole state and seeds anew from a fresh sample of the machine.
  void Reset();
  // Adds the sample of the machine's state to the seed area.
  void GatherEntropy();
  // Adds one seed byte at SeedIndex (wrapping modulo 256 inside its byte and
  // modulo 1024 in the seed area).
  void AddByte(uint8_t v);
  // Adds the four bytes of v, most significant first.
  void AddInteger(uint32_t v);
  // Adds len bytes from p in memory order, then zero-fills them; len <= 0 adds nothing.
  void AddBuffer(void* p, int32_t len);
  // ISAAC initialisation of the memory from the seed area, then the first batch.
  void Init();
  // Clear, AddInteger(graine), Init: the known state that a number names, the
  // same for every caller (the `--seed` of the programs, tests, benchmarks).
  void Ensemencer(uint32_t graine);
  // The next output.
  uint32_t Next() {
    if (Remaining == 0) {
      Generate();
      Remaining = kTaille - 1;
    } else {
      --Remaining;
    }
    return Results[Remaining];
  }

  // Draws for a loop that must make no call (a vector loop keeps its state
  // in registers that a call would clobber), with the next batch computed a
  // few outputs at a time beside the loop (Avancer), so that the generator's
  // serial chain overlaps the loop's work instead of stalling it once per
  // batch. The outputs come in Next's order. The generator itself is left
  // untouched until Rendre writes back the state that Next would have
  // reached; between the two nothing else may draw. Key material: wiped on
  // destruction.
  class TLecteurLots {
   public:
    explicit TLecteurLots(const TIARand& generateur);
    ~TLecteurLots();
    TLecteurLots(const TLecteurLots&) = delete;
    TLecteurLots& operator=(const TLecteurLots&) = delete;

    uint32_t Next() {
      if (Reste == 0) [[unlikely]]
        Basculer();
      return Courant[--Reste];
    }
    // A look ahead in the current batch: Apercu(k) is what the k-th Next
    // from now returns, for k < Disponibles(); Sauter(k) passes k outputs.
    int32_t Disponibles() const { return Reste; }
    uint32_t Apercu(int k) const { return Courant[Reste - 1 - k]; }
    void Sauter(int k) { Reste -= k; }
    // k more outputs of the next batch, fewer when it completes. The step
    // and the carry are kept in locals meanwhile: the batch's words are
    // uint32_t, which the compiler must assume may alias them.
    void Avancer(int k) {
      int etape = Etape;
      uint32_t report = Report;
      uint32_t* const prepare = Prepares[Prepare];
      for (const int fin = std::min(etape + k, kTaille); etape < fin; ++etape) {
        Pas(Memoire, prepare, etape, report);
      }
      Etape = etape;
      Report = report;
    }
    // Writes the state reached back to the generator.
    void Rendre(TIARand& generateur) const;

   private:
    // The next batch becomes the current one, with every output left.
    void Basculer() {
      Avancer(kTaille);
      Courant = Prepares[Prepare];
      Prepare ^= 1;
      ReportCourant = Report;
      Etape = 0;
      Reste = kTaille;
      Bascule = true;
    }

    const uint32_t* Courant;        // the current batch's outputs
    int32_t Reste;                  // how many of them are left
    uint32_t Prepares[2][kTaille];  // the next batch's outputs, then the one after...
    int Prepare = 0;                // ...alternately
    // The next batch is computed in place over the memory as the current
    // batch left it; Rendre gives the generator that memory back by undoing
    // the Etape steps done, from their outputs (DefairePas).
    uint32_t Memoire[kTaille];
    int Etape = 0;
    uint32_t Report;         // the carry as the next batch's steps leave it
    uint32_t ReportCourant;  // the carry after the current batch
    bool Bascule = false;    // a batch was installed since the start
  };

  // The whole state set aside, to come back to it later: the self-test's
  // byte loop replays its encoder from one. Key material: wiped on
  // destruction.
  class TSauvegarde {
   public:
    TSauvegarde() = default;
    ~TSauvegarde();
    TSauvegarde(const TSauvegarde&) = delete;
    TSauvegarde& operator=(const TSauvegarde&) = delete;

    void Prendre(const TIARand& generateur);
    void Restaurer(TIARand& generateur) const;

   private:
    uint32_t Results[kTaille];
    uint32_t Memory[kTaille];
    int32_t Remaining = 0;
    uint32_t Carry = 0;
    int32_t SeedIndex = 0;
  };

 private:
  // Tests script the outputs and read the seed area (RZQCrochetTest.h).
  friend struct TAccesTest<TIARand>;

  void Generate();
  // Output i of a batch: one step of IA over memory, carrying b.
  static void Pas(uint32_t* memoire, uint32_t* resultats, int i, uint32_t& b) {
    const uint32_t x = memoire[i];
    const uint32_t y = memoire[x & 0xFF] + b;
    memoire[i] = y;
    b = memoire[(y >> 8) & 0xFF] + x;
    resultats[i] = b;
  }

  // Undoes step i (the last one done over memoire) from its output: memoire
  // then stands as the step left it, so that the word it read for its output
  // is still there, and its own word comes back as output minus that word.
  static void DefairePas(uint32_t* memoire, const uint32_t* resultats, int i) {
    const uint32_t y = memoire[i];
    memoire[i] = resultats[i] - memoire[(y >> 8) & 0xFF];
  }

  uint32_t Results[kTaille];
  uint32_t Memory[kTaille];
  int32_t Remaining;
  uint32_t Carry;
  int32_t SeedIndex;
};

}  // namespace rzq
