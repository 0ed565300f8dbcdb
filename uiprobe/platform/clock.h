#pragma once

#include <cstdint>

namespace uiprobe::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds on a monotonic clock (system uptime); never follows wall-clock changes.
  virtual uint64_t monotonicNanos() = 0;
  // Seconds since 1970-01-01 00:00:00 UTC, with fractions.
  virtual double wallSeconds() = 0;
};

}  // namespace uiprobe::platform
