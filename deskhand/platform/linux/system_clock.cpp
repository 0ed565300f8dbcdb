#include "deskhand/platform/linux/system_clock.h"

#include <chrono>

namespace deskhand::platform::linuxdesk {

uint64_t SystemClock::monotonicNanos() {
  // The same clock the screen waits turn their deadlines into (std::chrono::steady_clock).
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

double SystemClock::wallSeconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since).count();
}

void SystemClock::sleepMicros(uint32_t micros) { termination_.sleepFor(std::chrono::microseconds(micros)); }

}  // namespace deskhand::platform::linuxdesk
