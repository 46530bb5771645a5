// The standard descriptors as raw byte streams, for `rzq flux`: standard input
// read and standard output written with read and write, straight from and to
// the caller's buffers, with no text layer and no buffer of their own.
//
// TEntreeStandard raises Exception « Lecture impossible sur l'entrée standard :
// <raison> » on a read error. TSortieStandard writes every byte it is given or
// raises: ETubeFerme when the reader has closed the pipe (EPIPE), otherwise
// ESortieImpossible « Écriture impossible sur la sortie standard : <raison> »,
// as the other commands report a failed write. TSansSigpipe turns SIGPIPE off
// while it lives, so that a closed pipe shows up as EPIPE rather than ending
// the process.
//
// Created and used on the command's thread, one of each at a time.
#pragma once

#include <csignal>
#include <exception>
#include <streambuf>

#include "RZQSortieDirecte.h"

namespace rzq::cli {

// The reader of standard output closed its end: not an error for a stream
// that runs until its reader has had enough.
class ETubeFerme : public std::exception {
 public:
  const char* what() const noexcept override { return "le lecteur a fermé le tube"; }
};

class TEntreeStandard : public std::streambuf {
 protected:
  std::streamsize xsgetn(char* octets, std::streamsize n) override;
  int_type underflow() override;  // through a one-byte buffer
  int_type uflow() override;

 private:
  char Octet = 0;
};

class TSortieStandard : public TSortieDirecte {
 protected:
  std::streamsize xsputn(const char* octets, std::streamsize n) override;
};

class TSansSigpipe {
 public:
  TSansSigpipe();
  ~TSansSigpipe();
  TSansSigpipe(const TSansSigpipe&) = delete;
  TSansSigpipe& operator=(const TSansSigpipe&) = delete;

 private:
  struct sigaction Ancien {};
};

}  // namespace rzq::cli
