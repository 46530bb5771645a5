// What every unit of the core may use, the generator and secret memory
// included: the base class of the system's errors and the tick counter.
// RZQTools.h offers both to the cipher's units beside the generator.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace rzq {

// Base class of every error the system raises; carries a French message.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Milliseconds from a monotonic clock, as an unsigned 32-bit tick count.
uint32_t GetTickCount();

}  // namespace rzq
