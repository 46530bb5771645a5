#include "RZQControle.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "RZQTools.h"

namespace rzq::stats {

namespace {

void InitialiserSodium() {
  if (sodium_init() < 0) throw Exception("La bibliothèque libsodium ne s'initialise pas");
}

}  // namespace

std::unique_ptr<TCleControle> TCleControle::DeGraine(std::uint32_t graine) {
  InitialiserSodium();
  std::unique_ptr<TCleControle> cle(new TCleControle);
  // A text of its own before the seed, so that this key is not the hash of
  // the seed that any other use might take.
  constexpr char kTexte[] = "rzq stats controle ";
  std::array<unsigned char, sizeof kTexte - 1 + 4> message{};
  std::copy_n(kTexte, sizeof kTexte - 1, message.begin());
  for (std::size_t i = 0; i < 4; ++i) {
    message[sizeof kTexte - 1 + i] = static_cast<unsigned char>(graine >> (8 * i));
  }
  crypto_generichash(cle->Cle.data(), cle->Cle.size(), message.data(), message.size(), nullptr, 0);
  return cle;
}

std::unique_ptr<TCleControle> TCleControle::Aleatoire() {
  InitialiserSodium();
  std::unique_ptr<TCleControle> cle(new TCleControle);
  randombytes_buf(cle->Cle.data(), cle->Cle.size());
  return cle;
}

TCleControle::~TCleControle() {
  Effacer(Cle.data(), Cle.size());
}

static_assert(crypto_stream_chacha20_KEYBYTES == 32);
static_assert(TChiffreControle::kMorceauControle % 64 == 0);

TChiffreControle::TChiffreControle(const TCleControle& cle)
    : Cle(cle), Flux(kMorceauControle), Chiffres(kMorceauControle), Position(kMorceauControle) {
  InitialiserSodium();
}

void TChiffreControle::Recharger() {
  // One key per run: the nonce may stay zero.
  const std::array<unsigned char, crypto_stream_chacha20_NONCEBYTES> nonce{};
  // The keystream itself: ChaCha20 over zeros from the block reached.
  std::fill(Flux.begin(), Flux.end(), std::uint8_t{0});
  crypto_stream_chacha20_xor_ic(Flux.data(), Flux.data(), Flux.size(), nonce.data(), BlocSuivant,
                                Cle.Octets());
  BlocSuivant += kMorceauControle / 64;
  Position = 0;
}

const std::uint8_t* TChiffreControle::Chiffrer(const std::uint8_t* clairs, std::size_t n) {
  if (n > kMorceauControle) throw std::invalid_argument("TChiffreControle: piece too long");
  for (std::size_t i = 0; i < n;) {
    if (Position == Flux.size()) Recharger();
    const std::size_t pris = std::min(n - i, Flux.size() - Position);
    for (std::size_t k = 0; k < pris; ++k) Chiffres[i + k] = clairs[i + k] ^ Flux[Position + k];
    Position += pris;
    i += pris;
  }
  return Chiffres.data();
}

}  // namespace rzq::stats
