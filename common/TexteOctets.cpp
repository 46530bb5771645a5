/*
 * Splits a byte string into well-formed UTF-8 sequences and single stray bytes, and builds from
 * them a text that can be displayed. TexteAffichable asks LongueurUtf8 for the length at the
 * front, lets Commande judge a well-formed sequence, then copies or escapes it and moves on.
 */
#include "TexteOctets.h"

#include <cstdint>

namespace rzq {

std::size_t LongueurUtf8(std::string_view octets) {
  if (octets.empty()) return 0;
  const auto octet = [&](std::size_t i) { return static_cast<uint8_t>(octets[i]); };
  const uint8_t premier = octet(0);
  if (premier < 0x80) return 1;
  std::size_t longueur = 0;
  // The bounds of the second byte exclude overlong forms, surrogates and
  // values above U+10FFFF.
  uint8_t min2 = 0x80;
  uint8_t max2 = 0xBF;
  // C0 and C1 could only start overlong forms of one-byte characters, so they fall through to 0.
  if (premier >= 0xC2 && premier <= 0xDF) {
    longueur = 2;
  } else if (premier >= 0xE0 && premier <= 0xEF) {
    longueur = 3;
    if (premier == 0xE0) min2 = 0xA0;
    // ED A0 80 would be the surrogate U+D800: A0 is above 9F, so it is refused.
    if (premier == 0xED) max2 = 0x9F;
  } else if (premier >= 0xF0 && premier <= 0xF4) {
    longueur = 4;
    if (premier == 0xF0) min2 = 0x90;
    if (premier == 0xF4) max2 = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the view counts as malformed; this also keeps the reads
  // below in bounds.
  if (octets.size() < longueur) return 0;
  if (octet(1) < min2 || octet(1) > max2) return 0;
  for (std::size_t i = 2; i < longueur; ++i) {
    if (octet(i) < 0x80 || octet(i) > 0xBF) return 0;
  }
  return longueur;
}

namespace {

// A well-formed sequence that a terminal would act upon or that breaks a line.
bool Commande(std::string_view sequence) {
  const auto octet = [&](std::size_t i) { return static_cast<uint8_t>(sequence[i]); };
  switch (sequence.size()) {
    case 1:
      return octet(0) < 0x20 || octet(0) == 0x7F;  // C0, DEL
    case 2:
      return octet(0) == 0xC2 && octet(1) <= 0x9F;  // C1: U+0080..U+009F
    case 3:
      return octet(0) == 0xE2 && octet(1) == 0x80 && (octet(2) == 0xA8 || octet(2) == 0xA9);
    default:
      return false;
  }
}

}  // namespace

std::string TexteAffichable(std::string_view octets) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string texte;
  texte.reserve(octets.size());
  while (!octets.empty()) {
    const std::size_t n = LongueurUtf8(octets);
    // A malformed front gives up one byte only, so the loop always advances and what follows is
    // judged afresh: C3 41 becomes \xC3 and then A.
    const std::size_t longueur = n == 0 ? 1 : n;
    const std::string_view sequence = octets.substr(0, longueur);
    if (n == 0 || Commande(sequence)) {
      for (const char c : sequence) {
        // Made unsigned first: where char is signed, a byte from 80 up would shift to a negative
        // index into kHex.
        const auto octet = static_cast<uint8_t>(c);
        texte += "\\x";
        texte += kHex[octet >> 4];
        texte += kHex[octet & 0x0F];
      }
    } else {
      texte.append(sequence);
    }
    octets.remove_prefix(longueur);
  }
  return texte;
}

}  // namespace rzq
