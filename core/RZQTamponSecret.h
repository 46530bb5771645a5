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

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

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

// A stream call's buffer, as large as its batch: one secret region, wiped
// when the buffer goes or grows. Its bytes are left as they come.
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
  // At least n bytes from now on; what the buffer held is wiped, not kept.
  void Assurer(std::size_t n) {
    if (n <= Taille) return;
    auto* nouveaux = static_cast<uint8_t*>(AllouerSecret(n));
    LibererSecret(std::exchange(Octets, nouveaux));
    Taille = n;
  }

 private:
  uint8_t* Octets;
  std::size_t Taille;
};

}  // namespace rzq
