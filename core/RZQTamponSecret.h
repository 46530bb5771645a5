// TTamponSecret (bytes) and TTamponFlux (chars, for the standard streams):
// buffers that wipe their storage before giving it back.
//
// A std::vector whose allocator zero-fills every block (Effacer) before it
// releases it: when the buffer is destroyed, however the scope ends, and when
// it grows and moves its bytes. For plain bytes, cipher bytes and whatever
// else derives from the key, in the core and in the programs alike.
//
// Its elements are default-initialised: resize leaves new bytes as they were
// in memory, so that a large buffer costs no zero pass before it is filled.
// Read only what was written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "RZQTools.h"

namespace rzq {

template <typename T>
class TAllocateurEffacant {
 public:
  using value_type = T;

  TAllocateurEffacant() = default;
  template <typename U>
  TAllocateurEffacant(const TAllocateurEffacant<U>&) noexcept {}

  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    Effacer(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }

  // Default-initialisation for a value-less construction (resize, count).
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... TArgs>
  void construct(U* p, TArgs&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<TArgs>(args)...);
  }

  friend bool operator==(const TAllocateurEffacant&, const TAllocateurEffacant&) { return true; }
};

template <typename T>
using TVecteurSecret = std::vector<T, TAllocateurEffacant<T>>;

using TTamponSecret = TVecteurSecret<uint8_t>;
// The same for the standard streams' char buffers.
using TTamponFlux = TVecteurSecret<char>;

// A stream call's buffer, of which a call may use only the front: its storage
// is left as it comes, and only the front that the owner marks as used
// (Utiliser) is wiped when it goes or grows. A short stream then costs no pass
// over a whole batch's buffer, whose pages it never touched.
class TLotSecret {
 public:
  explicit TLotSecret(std::size_t taille = 0) : Octets(new uint8_t[taille]), Taille(taille) {}
  ~TLotSecret() { Effacer(Octets.get(), Utilises); }
  TLotSecret(const TLotSecret&) = delete;
  TLotSecret& operator=(const TLotSecret&) = delete;

  uint8_t* data() { return Octets.get(); }
  uint8_t& operator[](std::size_t i) { return Octets[i]; }
  // The first n bytes (at most the size) may hold secrets from now on.
  void Utiliser(std::size_t n) { Utilises = std::max(Utilises, std::min(n, Taille)); }
  // At least n bytes from now on; what the buffer held is wiped, not kept.
  void Assurer(std::size_t n) {
    if (n <= Taille) return;
    Effacer(Octets.get(), Utilises);
    Utilises = 0;
    Octets.reset(new uint8_t[n]);
    Taille = n;
  }

 private:
  std::unique_ptr<uint8_t[]> Octets;
  std::size_t Taille;
  std::size_t Utilises = 0;
};

}  // namespace rzq
