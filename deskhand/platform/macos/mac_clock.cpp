#include "deskhand/platform/macos/mac_clock.h"

#include <chrono>
#include <thread>

namespace deskhand::platform::mac {

uint64_t MacClock::monotonicNanos() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

double MacClock::wallSeconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since).count();
}

void MacClock::sleepMicros(uint32_t micros) { std::this_thread::sleep_for(std::chrono::microseconds(micros)); }

}  // namespace deskhand::platform::mac
