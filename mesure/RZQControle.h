// The control row of `rzq stats`: the same plain bytes through ChaCha20
// (libsodium's crypto_stream_chacha20), a well-studied stream cipher, so that
// a reader sees what a sound cipher gives on the same work and the same tests.
//
// TCleControle is the control's key, key material in a secret region of its
// own (built with new only): derived from the seed by BLAKE2b
// (crypto_generichash) when one is given, from the system's randomness
// (randombytes_buf) otherwise; neither draws from the process-wide generator,
// so the cipher rows' streams stay those of the seed. TChiffreControle
// encrypts pieces of plain bytes one after the other into its own secret
// buffer, the keystream going on from piece to piece; whoever measures a row
// owns it. One thread per object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "RZQMemoireSecrete.h"
#include "RZQTamponSecret.h"

namespace rzq::stats {

class TCleControle : public TObjetSecret {
 public:
  static std::unique_ptr<TCleControle> DeGraine(std::uint32_t graine);
  static std::unique_ptr<TCleControle> Aleatoire();
  ~TCleControle();
  TCleControle(const TCleControle&) = delete;
  TCleControle& operator=(const TCleControle&) = delete;

  const std::uint8_t* Octets() const { return Cle.data(); }

 private:
  TCleControle() = default;
  std::array<std::uint8_t, 32> Cle{};
};

class TChiffreControle {
 public:
  explicit TChiffreControle(const TCleControle& cle);

  // The cipher bytes of the next n plain bytes, valid until the next call;
  // n at most kMorceauControle.
  const std::uint8_t* Chiffrer(const std::uint8_t* clairs, std::size_t n);

  static constexpr std::size_t kMorceauControle = 64 * 1024;

 private:
  void Recharger();

  const TCleControle& Cle;
  TTamponSecret Flux;             // keystream
  TTamponSecret Chiffres;         // the last piece's cipher bytes
  std::size_t Position;           // in Flux
  std::uint64_t BlocSuivant = 0;  // ChaCha20's 64-byte block counter
};

}  // namespace rzq::stats
