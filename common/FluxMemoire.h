// TFluxMemoire: a growable in-memory byte stream for the programs' runs.
//
// A std::iostream over a list of fixed-size chunks: writing appends chunks and
// never copies what was written before, so a stream of several gigabytes grows
// in place. Reading and writing have their own positions (seekg/tellg and
// seekp/tellp), as for any iostream; a fresh stream is empty with both at 0.
// The contents may be key-derived (cipher streams): they are wiped when the
// stream is destroyed.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <vector>

namespace rzq {

class TTamponMemoire : public std::streambuf {
 public:
  // 2 MiB chunks, aligned, so that the kernel can back each with one huge
  // page: a stream of gigabytes then costs a few page faults, not a million.
  static constexpr std::size_t kTailleMorceau = std::size_t{2} << 20;

  TTamponMemoire() = default;
  ~TTamponMemoire() override;
  TTamponMemoire(const TTamponMemoire&) = delete;
  TTamponMemoire& operator=(const TTamponMemoire&) = delete;

  // Bytes written so far (the end of the stream).
  std::uint64_t Taille() const { return Fin; }

 protected:
  // Unbuffered: every access goes through these, which copy in bulk.
  int_type underflow() override;
  int_type uflow() override;
  int_type overflow(int_type c) override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override;
  std::streamsize showmanyc() override;

 private:
  char& Octet(std::uint64_t position) {
    return Morceaux[position / kTailleMorceau][position % kTailleMorceau];
  }

  struct TLiberer {
    void operator()(char* p) const;
  };
  std::vector<std::unique_ptr<char[], TLiberer>> Morceaux;
  std::uint64_t Lecture = 0;   // get position
  std::uint64_t Ecriture = 0;  // put position
  std::uint64_t Fin = 0;       // bytes written so far
};

namespace detail {
// Holds the buffer so that it is built before the iostream that uses it.
struct TPorteurTampon {
  TTamponMemoire Tampon;
};
}  // namespace detail

class TFluxMemoire : private detail::TPorteurTampon, public std::iostream {
 public:
  TFluxMemoire() : std::iostream(&Tampon) {}
  std::uint64_t Taille() const { return Tampon.Taille(); }
};

}  // namespace rzq
