/*
 * Supplies a tick count that wall-clock changes do not disturb.
 */
#include "RZQBase.h"

#include <chrono>

namespace rzq {

uint32_t GetTickCount() {
  const auto ecoule = std::chrono::steady_clock::now().time_since_epoch();
  // The cast wraps at 2^32 ms, about 49.7 days.
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(ecoule).count());
}

}  // namespace rzq
