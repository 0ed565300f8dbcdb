#pragma once
// A virtual clock: time moves only when a test or a scripted slow read moves it.

#include <cstdint>

#include "uiprobe/platform/clock.h"

namespace uiprobe::platform::fake {

class FakeClock final : public Clock {
 public:
  uint64_t monotonicNanos() override { return monotonic; }
  double wallSeconds() override { return wall; }

  void advance(uint64_t nanos) { monotonic += nanos; }

  // Starts well away from zero, so that code taking absolute readings for elapsed time shows.
  uint64_t monotonic = 1'000'000'000'000;
  double wall = 1700000000.25;
};

}  // namespace uiprobe::platform::fake
