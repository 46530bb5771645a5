/*
 * Drives a plain input through the encoder and returns how many plain bytes went in. Input that
 * can be made or read in bulk is presented as a streambuf, so the encoder's stream loop pulls
 * pieces from it and the count is kept by the source. Random input is pushed instead, one draw and
 * one block at a time, with the blocks gathered into a buffer and written a piece at a time. Both
 * paths show the plain bytes to the optional observer in order.
 */
#include "RZQFluxEntree.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "RZQTamponSecret.h"
#include "RZQTools.h"

namespace rzq::stats {

namespace {

constexpr std::size_t kMorceau = 64 * 1024;  // plain bytes per piece

// The plain bytes of the letter a, of the rising values or of a file, made or
// read a piece at a time as the stream loop asks for them.
class TSourceClaire : public std::streambuf {
 public:
  TSourceClaire(const TEntreeClaire& entree, const TClairsVus& vus)
      : Entree(entree), Vus(vus), Tampon(kMorceau) {}

  // Plain bytes handed to the reader so far.
  std::uint64_t Donnes() const { return Donnes_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::size_t n = kMorceau;
    // The bound is what remains, so the subtraction cannot wrap. With Octets at 100000 the pieces
    // hold 65536 then 34464 bytes, and the third call finds 0 left and reports the end.
    if (Entree.Octets)
      n = static_cast<std::size_t>(std::min<std::uint64_t>(n, *Entree.Octets - Donnes_));
    if (n == 0) return traits_type::eof();
    char* clair = Tampon.data();
    switch (Entree.Entree) {
      case TEntree::Fichier:
        n = static_cast<std::size_t>(
            Entree.Fichier->rdbuf()->sgetn(clair, static_cast<std::streamsize>(n)));
        break;
      case TEntree::A:
        std::fill_n(clair, n, 'a');
        break;
      case TEntree::Croissante:
        // Donnes_ carries the sequence across pieces: offset 0 gives 1, offset 254 gives 255 and
        // offset 255 gives 0.
        for (std::size_t i = 0; i < n; ++i) clair[i] = static_cast<char>((Donnes_ + i + 1) & 0xFF);
        break;
      case TEntree::Aleatoire:
        throw std::logic_error("TSourceClaire: the random input is drawn byte by byte");
    }
    // A file can run out before its bound, so n is tested again after the read; the observer is
    // not called for an empty piece.
    if (n == 0) return traits_type::eof();
    if (Vus) Vus(reinterpret_cast<const std::uint8_t*>(clair), n);
    setg(clair, clair, clair + n);
    Donnes_ += n;
    return traits_type::to_int_type(*clair);
  }

 private:
  const TEntreeClaire& Entree;
  const TClairsVus& Vus;
  TTamponFlux Tampon;  // plain bytes: wiped when the source goes
  std::uint64_t Donnes_ = 0;
};

void Ecrire(std::streambuf& sortie, const std::uint8_t* octets, std::size_t n) {
  if (static_cast<std::size_t>(sortie.sputn(reinterpret_cast<const char*>(octets),
                                            static_cast<std::streamsize>(n))) != n) {
    throw Exception("Écriture impossible dans le flux chiffré");
  }
}

// The random input: each plain byte drawn just before it is encrypted.
std::uint64_t ChiffrerAleatoire(TRZQChiffre& chiffre, std::optional<std::uint64_t> octets,
                                std::streambuf& sortie, TSuivi* suivi, const TBlocVu& vu,
                                const TClairsVus& vus) {
  // Room for four cipher bytes per plain byte; ecrits marks the part in use.
  TTamponSecret chiffres(4 * kMorceau);
  TTamponSecret clairs(vus ? kMorceau : 0);
  TBlocChiffre bloc;
  bloc.reserve(4);
  const TALaSortie effacer([&] { Effacer(bloc.data(), bloc.size()); });
  std::uint64_t faits = 0;
  for (;;) {
    // Without a bound n stays at kMorceau, so only an exception, such as one raised by suivi, ends
    // the loop.
    const auto n = static_cast<std::size_t>(
        octets ? std::min<std::uint64_t>(kMorceau, *octets - faits) : kMorceau);
    if (n == 0) break;
    std::size_t ecrits = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Draw, then encrypt, for each byte in turn: drawing a whole piece ahead would change the
      // order of draws from the shared generator, and so the stream for a given seed.
      const auto clair = static_cast<std::uint8_t>(Hasard(256));
      if (vus) clairs[i] = clair;
      chiffre.ChiffrerOctet(clair, bloc);
      if (vu) vu(clair, bloc);
      std::copy_n(bloc.data(), bloc.size(), chiffres.data() + ecrits);
      ecrits += bloc.size();
    }
    Ecrire(sortie, chiffres.data(), ecrits);
    if (vus) vus(clairs.data(), n);
    faits += n;
    if (suivi != nullptr) suivi->Avancer(n);
  }
  return faits;
}

}  // namespace

std::uint64_t ChiffrerEntree(TRZQChiffre& chiffre, const TEntreeClaire& entree,
                             std::streambuf& sortie, TSuivi* suivi, const TBlocVu& vu,
                             const TClairsVus& clairs) {
  if (entree.Entree == TEntree::Fichier && entree.Fichier == nullptr) {
    throw std::invalid_argument("ChiffrerEntree: no file stream");
  }
  if (entree.Entree == TEntree::Aleatoire) {
    return ChiffrerAleatoire(chiffre, entree.Octets, sortie, suivi, vu, clairs);
  }
  TSourceClaire source(entree, clairs);
  std::istream clair(&source);
  std::ostream chiffres(&sortie);
  chiffre.ChiffrerFlux(clair, chiffres, suivi);
  return source.Donnes();
}

}  // namespace rzq::stats
