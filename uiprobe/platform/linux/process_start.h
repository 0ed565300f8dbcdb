#pragma once
// When this process started, on the monotonic clock. The run's time counts from the process's
// start: exec, loading and start-up take a share of it that grows with the machine's load.

#include <cstdint>
#include <optional>
#include <string_view>

namespace uiprobe::platform::linuxdesk {

// The start time (field 22, in clock ticks since boot) of a /proc/<pid>/stat line; nothing for a
// line that does not have one.
std::optional<uint64_t> startTicksOfStat(std::string_view stat);

// The monotonic time of the start `startTicks` ticks after boot, given the boot clock's and the
// monotonic clock's times now; nothing when it would lie in the future or the tick rate is not
// positive.
std::optional<uint64_t> startOnMonotonicClock(uint64_t startTicks, long ticksPerSecond, uint64_t bootNowNs,
                                              uint64_t monotonicNowNs);

}  // namespace uiprobe::platform::linuxdesk
