// Stream buffers over memory for the fuzz targets: what the stream calls read
// and write through, with no copy into a string stream and no stream to make
// for each call. Each fuzz target owns its own and points them at its bytes.
#pragma once

#include <ios>
#include <streambuf>
#include <string>
#include <string_view>

namespace rzq::fuzz {

// Reads a range of bytes, which must outlive the reads. A seek from the
// current position within the range is honoured (the encoder steps back
// after a byte that fails), as a string stream does.
class TLectureMemoire : public std::streambuf {
 public:
  void Lire(std::string_view octets) {
    char* debut = const_cast<char*>(octets.data());  // read only: nothing writes through it
    setg(debut, debut, debut + octets.size());
  }

 protected:
  pos_type seekoff(off_type decalage, std::ios_base::seekdir depart,
                   std::ios_base::openmode mode) override {
    if (depart != std::ios_base::cur || (mode & std::ios_base::in) == 0 ||
        (mode & std::ios_base::out) != 0) {
      return pos_type(off_type(-1));
    }
    const off_type position = (gptr() - eback()) + decalage;
    if (position < 0 || position > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + position, egptr());
    return pos_type(position);
  }
};

// Appends what it is given to a string, which must outlive the writes.
class TEcritureMemoire : public std::streambuf {
 public:
  void Ecrire(std::string& cible) { Cible = &cible; }

 protected:
  std::streamsize xsputn(const char* octets, std::streamsize n) override {
    Cible->append(octets, static_cast<std::size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    Cible->push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::string* Cible = nullptr;
};

}  // namespace rzq::fuzz
