#pragma once
// Time, through the platform so the fake can run a virtual clock: tests check waits and
// deadlines without sleeping.

#include <cstdint>

namespace deskhand::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds on a monotonic clock with an arbitrary origin.
  virtual uint64_t monotonicNanos() = 0;
  // Seconds since 1970-01-01 00:00:00 UTC, with fractions; may jump when the clock is set.
  virtual double wallSeconds() = 0;
  // Blocks the calling thread for the given number of microseconds.
  virtual void sleepMicros(uint32_t micros) = 0;
};

}  // namespace deskhand::platform
