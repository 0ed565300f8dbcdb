#pragma once
// The real clocks and sleeps of the macos backend.

#include "deskhand/platform/clock.h"

namespace deskhand::platform::mac {

class MacClock final : public Clock {
 public:
  // std::chrono::steady_clock, the clock MacScreen::waitForSignal turns deadlines into.
  uint64_t monotonicNanos() override;
  double wallSeconds() override;
  void sleepMicros(uint32_t micros) override;
};

}  // namespace deskhand::platform::mac
