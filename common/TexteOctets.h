// Byte strings that may not be UTF-8 (file names, command-line arguments) and
// the text that shows them. Free functions, no state; anyone may call them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rzq {

// Length of the well-formed UTF-8 sequence at the front of octets (1 to 4), or
// 0 when its first byte starts none (overlong forms, surrogates and values
// above U+10FFFF are not well formed). 0 for an empty view.
std::size_t LongueurUtf8(std::string_view octets);

// The bytes as UTF-8 text for a message: well-formed sequences as they are,
// every other byte as \xHH (two upper-case hexadecimal digits).
std::string TexteAffichable(std::string_view octets);

}  // namespace rzq
