// Secret memory: where key material and the cipher's working buffers live.
//
// Each region is one guarded allocation of libsodium (sodium_malloc): a guard
// page on each side, a canary in front, locked against swap (mlock, as far as
// RLIMIT_MEMLOCK allows), excluded from core dumps (MADV_DONTDUMP), wiped when
// released (sodium_free). A region costs three pages of address space beyond
// its size and its locked pages count against the limit, so each owner takes
// few and large ones (one per grid, per generator, per buffer); nothing on the
// per-byte path allocates. A failed lock is not an error: the region is still
// excluded from dumps and wiped, and the program goes on.
//
// Used by the core's owners of key material (the generator, the grids, the
// byte loop's lots, the stream loops' buffers), by RZQTamponSecret.h's buffers
// and by the programs' rings and streams; any thread may allocate and release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace rzq {

// How a region counts against the limit of locked memory.
enum class TVerrouillage {
  // Key material and bounded working buffers: locked while the limit allows.
  Toujours,
  // Streams that grow with what they hold: locked only while all the regions
  // locked stay within half the limit, so that they never take the room that
  // key material needs.
  SiPlace,
};

// taille bytes (0 is taken as 1) in a region of their own, aligned on 64
// bytes, whose end (rounded up to 64 bytes) abuts the trailing guard page.
// Raises std::bad_alloc when the system gives no memory.
void* AllouerSecret(std::size_t taille, TVerrouillage verrouillage = TVerrouillage::Toujours);
// Wipes and releases a region from AllouerSecret; nullptr does nothing.
void LibererSecret(void* p) noexcept;

// Zero-fills n bytes in a way the optimiser cannot remove (sodium_memzero).
void Effacer(void* p, std::size_t n);

// Objects that are key material as a whole: new places each in a region of
// its own (the grids, the generator, the byte loop's lots). An object built
// on the stack is not in one: the programs build these with new.
struct TObjetSecret {
  static void* operator new(std::size_t taille) { return AllouerSecret(taille); }
  static void* operator new(std::size_t taille, std::align_val_t alignement) {
    // A region is aligned on 64 bytes, no more.
    if (static_cast<std::size_t>(alignement) > 64) throw std::bad_alloc();
    return AllouerSecret(taille);
  }
  static void operator delete(void* p) noexcept { LibererSecret(p); }
  static void operator delete(void* p, std::align_val_t) noexcept { LibererSecret(p); }
};

// What the system grants secret memory in this process: one region allocated
// to find out, and the limit of locked memory.
struct TEtatMemoireSecrete {
  bool Verrouillee = false;       // mlock succeeded
  int ErreurVerrou = 0;           // its errno otherwise
  bool ExclueDesVidages = false;  // MADV_DONTDUMP succeeded
  int ErreurExclusion = 0;        // its errno otherwise
  uint64_t Limite = 0;            // RLIMIT_MEMLOCK in bytes; UINT64_MAX: none
  bool HorsLimite = false;        // CAP_IPC_LOCK: locks beyond the limit (root's)
};
TEtatMemoireSecrete SonderMemoireSecrete();

// The bytes that a region of taille bytes counts against the limit once
// locked: its data, its header and the canary, in whole pages.
std::size_t OctetsVerrouillesPour(std::size_t taille);

// Bytes of the regions alive that are locked, for the tests.
std::size_t OctetsSecretsVerrouilles();

}  // namespace rzq
