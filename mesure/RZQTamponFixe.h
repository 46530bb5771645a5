// TTamponFixe: a stream buffer over a fixed array that the caller owns, for
// the measures that run the core's stream calls on bytes in memory. It reads
// what it is given, writes up to its capacity (a longer write comes back
// short, and the core raises). One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>

namespace rzq {

class TTamponFixe : public std::streambuf {
 public:
  void Lire(char* debut, std::size_t n) { setg(debut, debut, debut + n); }
  void Lire(const std::uint8_t* debut, std::size_t n) {
    Lire(const_cast<char*>(reinterpret_cast<const char*>(debut)), n);
  }
  void Ecrire(char* debut, std::size_t capacite) { setp(debut, debut + capacite); }
  void Ecrire(std::uint8_t* debut, std::size_t capacite) {
    Ecrire(reinterpret_cast<char*>(debut), capacite);
  }
  std::size_t Ecrits() const { return static_cast<std::size_t>(pptr() - pbase()); }
};

}  // namespace rzq
