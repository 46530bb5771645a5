// ChiffrerEntree: the cipher stream of one plain input, as `rzq stats`
// measures it and `rzq flux` writes it; free of Qt so that tests call it
// directly.
//
// The inputs are the self-tests' (the letter a repeated, random bytes, the
// rising values 1, 2, ..., 255, 0, 1, ...) and a file's bytes. The letter a,
// the rising values and a file go through the encoder's stream loop
// (TRZQChiffre::ChiffrerFlux, the stream kernel) 64 KiB at a time. The random
// input draws each plain byte with Hasard(256) just before that byte is
// encrypted, as the self-test of random bytes does, so it is encrypted byte
// by byte with ChiffrerOctet. Either way the cipher stream is the blocks of
// the plain bytes back to back, and memory stays the same whatever the size.
//
// Single-threaded; draws from the process-wide generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <streambuf>

#include "RZQChiffre.h"
#include "RZQSuivi.h"

namespace rzq::stats {

enum class TEntree {
  A,           // the letter a repeated
  Aleatoire,   // random bytes
  Croissante,  // 1, 2, ..., 255, 0, 1, ...
  Fichier,     // a file's bytes
};

struct TEntreeClaire {
  TEntree Entree = TEntree::A;
  // Plain bytes: exactly this many of a made input, at most this many of a
  // file; none: a made input without end, a file to its end.
  std::optional<std::uint64_t> Octets;
  std::istream* Fichier = nullptr;  // TEntree::Fichier: read from its position
};

// Sees each plain byte of the random input and its block, before the block
// goes out (the other inputs go through the stream kernel, which shows no
// block).
using TBlocVu = std::function<void(std::uint8_t clair, const TBlocChiffre& bloc)>;

// Sees each piece of plain bytes (at most 64 KiB) once it is made or read, in
// order, for a second cipher to encrypt the same text; the bytes are valid
// during the call only.
using TClairsVus = std::function<void(const std::uint8_t* clairs, std::size_t n)>;

// Encrypts the input with chiffre and writes the cipher stream to sortie;
// returns the number of plain bytes encrypted. suivi, when given, hears of
// every piece of plain bytes once its blocks are written, and may stop the
// run by raising EInterruption. A short write to sortie raises Exception;
// what sortie itself raises, and the errors of the file's stream or of the
// core, pass to the caller. Plain bytes, cipher bytes and blocks are wiped
// however the run ends. clairs, when given, sees the plain bytes; it draws
// nothing, so the cipher stream is the same with it or without.
std::uint64_t ChiffrerEntree(TRZQChiffre& chiffre, const TEntreeClaire& entree,
                             std::streambuf& sortie, TSuivi* suivi = nullptr,
                             const TBlocVu& vu = {}, const TClairsVus& clairs = {});

}  // namespace rzq::stats
