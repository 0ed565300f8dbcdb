#pragma once
// A virtual clock: sleeps advance it at once, so tests check waits without waiting.

#include <cstdint>
#include <vector>

#include "deskhand/platform/clock.h"

namespace deskhand::platform::fake {

class FakeClock : public Clock {
 public:
  uint64_t monotonicNanos() override { return nowMicros_ * 1000; }
  double wallSeconds() override { return wallOrigin_ + static_cast<double>(nowMicros_) / 1e6; }
  void sleepMicros(uint32_t micros) override;

  // Virtual microseconds since the clock was made.
  uint64_t nowMicros() const { return nowMicros_; }
  void advanceMicros(uint64_t micros) { nowMicros_ += micros; }
  void setWallOrigin(double seconds) { wallOrigin_ = seconds; }
  // Every sleep asked for, in order.
  const std::vector<uint32_t>& sleeps() const { return sleeps_; }

 private:
  uint64_t nowMicros_ = 0;
  double wallOrigin_ = 1'700'000'000.0;
  std::vector<uint32_t> sleeps_;
};

}  // namespace deskhand::platform::fake
