#include "uiprobe/platform/linux/monotonic_clock.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "uiprobe/platform/linux/process_start.h"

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

std::optional<uint64_t> MonotonicClock::processStartNanos() {
  static const std::optional<uint64_t> start = []() -> std::optional<uint64_t> {
    std::ifstream file("/proc/self/stat");
    std::string stat;
    if (!std::getline(file, stat)) return std::nullopt;
    const std::optional<uint64_t> ticks = startTicksOfStat(stat);
    timespec boot{};
    if (!ticks || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return std::nullopt;
    const uint64_t bootNs = static_cast<uint64_t>(boot.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(boot.tv_nsec);
    return startOnMonotonicClock(*ticks, sysconf(_SC_CLK_TCK), bootNs, nowNanos());
  }();
  return start;
}

}  // namespace uiprobe::platform::linuxdesk
