#include "uiprobe/platform/macos/mac_clock.h"

#include <time.h>

namespace uiprobe::platform::mac {

uint64_t MacClock::monotonicNanos() { return clock_gettime_nsec_np(CLOCK_UPTIME_RAW); }

double MacClock::wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace uiprobe::platform::mac
