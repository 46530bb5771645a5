// The window of one iteration of the byte-test passes (RZQNoyauOctets.h), as
// every form's encoder pass fills it.
#pragma once

#include <cstdint>

#include "RZQTools.h"

namespace rzq::formes {

// The block's emis bytes (2 to 4, from octets, low byte first), then one
// Hasard(256) for each byte past the block, drawn from lecteur in order:
// without a branch on the block's length while the batch holds two outputs.
[[gnu::always_inline]] inline uint32_t FenetreIteration(TIARand::TLecteurLots& lecteur, uint32_t octets,
                                               unsigned emis) {
  const auto garde = static_cast<uint32_t>(0xFFFFFFFFull >> (32 - 8 * emis));
  if (lecteur.Disponibles() >= 2) [[likely]] {
    const uint64_t tires =
        uint64_t{Borner(lecteur.Apercu(0), 256)} | uint64_t{Borner(lecteur.Apercu(1), 256)} << 8;
    lecteur.Sauter(static_cast<int>(4 - emis));
    return (octets & garde) | static_cast<uint32_t>(tires << (8 * emis));
  }
  TTirageLot tirage{lecteur};
  uint32_t fenetre = octets & garde;
  for (unsigned k = emis; k < 4; ++k) fenetre |= uint32_t{tirage(256)} << (8 * k);
  return fenetre;
}

}  // namespace rzq::formes
