#pragma once

#include <cstdint>

#include "uiprobe/platform/clock.h"

namespace uiprobe::platform::mac {

// System uptime (CLOCK_UPTIME_RAW: steady, unaffected by wall-clock changes) for the budget;
// the real-time clock for timestamps.
class MacClock final : public Clock {
 public:
  uint64_t monotonicNanos() override;
  double wallSeconds() override;
};

}  // namespace uiprobe::platform::mac
