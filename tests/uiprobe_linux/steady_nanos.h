#pragma once
// The monotonic clock the reader's pipelines run on in these tests.

#include <chrono>
#include <cstdint>

namespace uiprobe::testing {

inline constexpr uint64_t MS = 1'000'000;

inline uint64_t steadyNanos() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace uiprobe::testing
