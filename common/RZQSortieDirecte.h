// TSortieDirecte: the base of the output stream buffers that keep no buffer of
// their own (the bounded ring, the comparison with the file, the measure of a
// row, standard output for `rzq flux`): every write reaches the derived
// class's xsputn, a single character (overflow) included. The derived class
// raises when it cannot take the bytes.
#pragma once

#include <streambuf>

namespace rzq {

class TSortieDirecte : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char octet = traits_type::to_char_type(c);
    xsputn(&octet, 1);
    return c;
  }
};

}  // namespace rzq
