#pragma once

#include "uiprobe/platform/clock.h"

namespace uiprobe::platform::linuxdesk {

// CLOCK_MONOTONIC for budgets, CLOCK_REALTIME for timestamps.
class MonotonicClock final : public Clock {
 public:
  uint64_t monotonicNanos() override;
  double wallSeconds() override;
};

}  // namespace uiprobe::platform::linuxdesk
