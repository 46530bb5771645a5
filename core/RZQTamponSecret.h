// TTamponSecret (bytes) and TTamponFlux (chars, for the standard streams):
// buffers in secret memory (RZQMemoireSecrete.h).
//
// A std::vector whose allocator takes each block from a secret region of its
// own: locked, excluded from core dumps, wiped when released (when the
// buffer is destroyed, however the scope ends, and when it grows and moves its
// bytes). For plain bytes, cipher bytes and whatever else derives from the
// key, in the core and in the programs alike. Sized once, not grown byte by
// byte: each block is a region of its own.
//
// Its elements are default-initialised: resize leaves new bytes as they were
// in memory, so that a large buffer costs no zero pass before it is filled.
// Read only what was written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <streambuf>
#include <type_traits>
#include <utility>
#include <vector>

#include "RZQCrochetTest.h"
#include "RZQMemoireSecrete.h"

namespace rzq {

template <typename T>
class TAllocateurSecret {
 public:
  using value_type = T;
  static_assert(alignof(T) <= 64, "secret regions are aligned on 64 bytes");

  TAllocateurSecret() = default;
  template <typename U>
  TAllocateurSecret(const TAllocateurSecret<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllouerSecret(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t) noexcept { LibererSecret(p); }

  // Default-initialisation for a value-less construction (resize, count).
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... TArgs>
  void construct(U* p, TArgs&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<TArgs>(args)...);
  }

  friend bool operator==(const TAllocateurSecret&, const TAllocateurSecret&) { return true; }
};

template <typename T>
using TVecteurSecret = std::vector<T, TAllocateurSecret<T>>;

using TTamponSecret = TVecteurSecret<uint8_t>;
// The same for the standard streams' char buffers.
using TTamponFlux = TVecteurSecret<char>;

// A stream call's buffer, as large as its batch or less (LireLot): one
// secret region, wiped when the buffer goes or grows, and by Effacer. Its
// bytes are left as they come. A decoder keeps its buffers from one call to
// the next, wiped at the end of each (TEffacementLots).
class TLotSecret {
 public:
  explicit TLotSecret(std::size_t taille = 0)
      : Octets(taille > 0 ? static_cast<uint8_t*>(AllouerSecret(taille)) : nullptr),
        Taille(taille) {}
  ~TLotSecret() { LibererSecret(Octets); }
  TLotSecret(const TLotSecret&) = delete;
  TLotSecret& operator=(const TLotSecret&) = delete;

  uint8_t* data() { return Octets; }
  uint8_t& operator[](std::size_t i) { return Octets[i]; }
  std::size_t size() const { return Taille; }
  // At least n bytes from now on; what the buffer held is wiped, not kept.
  void Assurer(std::size_t n) { Agrandir(n, 0); }
  // At least n bytes from now on, the first gardes kept; the rest is wiped.
  void Agrandir(std::size_t n, std::size_t gardes) {
    if (n <= Taille) return;
    auto* nouveaux = static_cast<uint8_t*>(AllouerSecret(n));
    if (gardes > 0) std::memcpy(nouveaux, Octets, gardes);
    LibererSecret(std::exchange(Octets, nouveaux));
    Taille = n;
  }
  // Zero-fills every byte: what releasing the region would wipe.
  void Effacer() {
    if (Taille > 0) rzq::Effacer(Octets, Taille);
  }
 private:
  friend struct TAccesTest<TLotSecret>;  // tests read the bytes (RZQCrochetTest.h)
  uint8_t* Octets;
  std::size_t Taille;
};

// Wipes a stream call's buffers however the call ends (return or error), so
// that no plain or cipher byte outlives the call in the buffers its object
// keeps for the next one.
class TEffacementLots {
 public:
  TEffacementLots(TLotSecret& premier, TLotSecret& second) : Premier(premier), Second(second) {}
  ~TEffacementLots() {
    Premier.Effacer();
    Second.Effacer();
  }
  TEffacementLots(const TEffacementLots&) = delete;
  TEffacementLots& operator=(const TEffacementLots&) = delete;

 private:
  TLotSecret& Premier;
  TLotSecret& Second;
};

// The first buffer of a stream call whose batches are lot bytes: what the
// source says it holds when that is less (a short stream takes little), and
// a page at least. LireLot grows it.
inline std::size_t TailleDepart(std::streambuf& source, std::size_t lot) {
  constexpr std::size_t kPage = 4096;
  const std::streamsize annonces = source.in_avail();
  if (annonces <= 0 || static_cast<std::size_t>(annonces) >= lot) return lot;
  return std::min(lot, std::max(kPage, static_cast<std::size_t>(annonces)));
}

// Reads at most lot - debut bytes into tampon at debut, as one sgetn of that
// many would: when they fill a buffer shorter than lot, it grows to lot (its
// bytes kept) and the read goes on. So the batches are those of a buffer of
// lot bytes, whatever its first size. Returns sgetn's count.
inline std::streamsize LireLot(std::streambuf& source, TLotSecret& tampon, std::size_t debut,
                               std::size_t lot) {
  const auto lire = [&](std::size_t de, std::size_t a) {
    return source.sgetn(reinterpret_cast<char*>(tampon.data() + de),
                        static_cast<std::streamsize>(a - de));
  };
  if (debut >= tampon.size()) tampon.Agrandir(lot, debut);
  const std::size_t place = std::min(tampon.size(), lot);
  std::streamsize lus = lire(debut, place);
  if (lus > 0 && debut + static_cast<std::size_t>(lus) == place && place < lot) {
    tampon.Agrandir(lot, place);
    const std::streamsize suite = lire(place, lot);
    if (suite > 0) lus += suite;
  }
  return lus;
}

}  // namespace rzq
