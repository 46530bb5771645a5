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

// The bytes as UTF-8 text for a message or a log, safe to show on a terminal:
// well-formed sequences as they are, except the characters that would act on
// the terminal or break the line (the C0 controls with the line feed, DEL,
// the C1 controls U+0080..U+009F, U+2028 and U+2029), whose bytes are shown as
// \xHH like every byte that starts no well-formed sequence (two upper-case
// hexadecimal digits). The name's bytes can be told from the text: a shell
// gives them back from $'...'.
std::string TexteAffichable(std::string_view octets);

}  // namespace rzq
