#include "uiprobe/platform/linux/monotonic_clock.h"

#include <time.h>

namespace uiprobe::platform::linuxdesk {

uint64_t MonotonicClock::nowNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

double MonotonicClock::wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace uiprobe::platform::linuxdesk
