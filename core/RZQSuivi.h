// TSuivi: progress and stop between batches of a long operation.
//
// The stream loops of the encoder and the decoder, and the programs' runs, call
// Avancer between batches of bytes (never inside one byte's work), with the
// number of plain bytes handled since the previous call. An implementation
// reports progress from there, and stops the operation by raising
// EInterruption: the exception passes through every clean-up on its way out,
// exactly as an error raised at that point would. Called on the thread that
// does the work; an implementation that another thread stops reads its flag
// atomically.
#pragma once

#include <cstdint>
#include <exception>

namespace rzq {

// A run stopped at the user's request. Not an error: the programs show no
// error for it.
class EInterruption : public std::exception {
 public:
  const char* what() const noexcept override { return kMessage; }
  static constexpr const char* kMessage = "Test interrompu à la demande de l'utilisateur";
};

class TSuivi {
 public:
  virtual ~TSuivi() = default;
  // octets more plain bytes are done. May raise EInterruption.
  virtual void Avancer(std::uint64_t octets) = 0;
};

}  // namespace rzq
