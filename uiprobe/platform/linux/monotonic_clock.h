#pragma once

#include <cstdint>
#include <optional>

#include "uiprobe/platform/clock.h"

namespace uiprobe::platform::linuxdesk {

// CLOCK_MONOTONIC for budgets, CLOCK_REALTIME for timestamps.
class MonotonicClock final : public Clock {
 public:
  uint64_t monotonicNanos() override { return nowNanos(); }
  // The same reading for code that has no Clock at hand (the libdbus pipelines).
  static uint64_t nowNanos();
  double wallSeconds() override;
  // When this process started, on the same clock (read once); nothing when /proc does not say.
  static std::optional<uint64_t> processStartNanos();
};

}  // namespace uiprobe::platform::linuxdesk
