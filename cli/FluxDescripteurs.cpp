/*
 * Both directions loop over the system call until the full count has moved, because a descriptor
 * may accept or deliver only part of it. Single-character reads use the same loop with a count of
 * one, so end of input and errors are decided in one place. The broken-pipe branch of the write
 * loop can only run while SIGPIPE does not end the process, which a live TSansSigpipe ensures.
 */
#include "FluxDescripteurs.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "RZQTools.h"
#include "RaisonSysteme.h"
#include "SortieLignes.h"

namespace rzq::cli {

std::streamsize TEntreeStandard::xsgetn(char* octets, std::streamsize n) {
  std::streamsize lus = 0;
  // One byte taken by underflow and not yet read.
  if (gptr() != nullptr && gptr() < egptr() && n > 0) {
    // The peeked byte comes first in the stream; dropping the get area keeps it from being
    // delivered twice.
    octets[lus++] = *gptr();
    setg(nullptr, nullptr, nullptr);
  }
  while (lus < n) {
    const ssize_t r = ::read(STDIN_FILENO, octets + lus, static_cast<std::size_t>(n - lus));
    if (r > 0) {
      lus += r;
    } else if (r == 0) {
      break;
    } else if (errno != EINTR) {
      throw Exception("Lecture impossible sur l'entrée standard : " + RaisonSysteme(errno));
    }
  }
  return lus;
}

TEntreeStandard::int_type TEntreeStandard::underflow() {
  if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // The get area is empty here, so this reads the descriptor.
  if (xsgetn(&Octet, 1) != 1) return traits_type::eof();
  setg(&Octet, &Octet, &Octet + 1);
  return traits_type::to_int_type(Octet);
}

TEntreeStandard::int_type TEntreeStandard::uflow() {
  const int_type c = underflow();
  if (!traits_type::eq_int_type(c, traits_type::eof())) setg(nullptr, nullptr, nullptr);
  return c;
}

std::streamsize TSortieStandard::xsputn(const char* octets, std::streamsize n) {
  std::streamsize ecrits = 0;
  while (ecrits < n) {
    const ssize_t r = ::write(STDOUT_FILENO, octets + ecrits, static_cast<std::size_t>(n - ecrits));
    if (r > 0) {
      ecrits += r;
    } else if (r == 0) {
      // A zero return sets no errno, hence the fixed EIO.
      throw ESortieImpossible("Écriture impossible sur la sortie standard : " + RaisonSysteme(EIO));
    } else if (errno == EPIPE) {
      throw ETubeFerme();
    } else if (errno != EINTR) {
      throw ESortieImpossible("Écriture impossible sur la sortie standard : " +
                              RaisonSysteme(errno));
    }
  }
  return ecrits;
}

TSansSigpipe::TSansSigpipe() {
  struct sigaction ignorer {};
  ignorer.sa_handler = SIG_IGN;
  sigemptyset(&ignorer.sa_mask);
  sigaction(SIGPIPE, &ignorer, &Ancien);
}

TSansSigpipe::~TSansSigpipe() {
  sigaction(SIGPIPE, &Ancien, nullptr);
}

}  // namespace rzq::cli
