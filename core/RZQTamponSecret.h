// Buffers of secret bytes (plain bytes, cipher bytes, key material) that wipe
// their memory when they give it back: on destruction, on reallocation, however
// the owner goes. Like any std::vector, with an allocator whose deallocate
// zero-fills the storage first (Effacer, which the optimiser cannot drop).
//
// Used by the programs for the buffers that hold the bytes of a file, of a
// comparison or of a measure; anyone may use them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "RZQTools.h"

namespace rzq {

template <typename T>
struct TAllocateurSecret {
  using value_type = T;

  TAllocateurSecret() = default;
  template <typename U>
  TAllocateurSecret(const TAllocateurSecret<U>&) noexcept {}

  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    Effacer(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }

  template <typename U>
  bool operator==(const TAllocateurSecret<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using TVecteurSecret = std::vector<T, TAllocateurSecret<T>>;

// A buffer of n bytes, zero-filled at the start.
using TTamponSecret = TVecteurSecret<char>;

}  // namespace rzq
