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

}  // namespace rzq
