#pragma once
// The readers' cap, derived from the run's deadline that the core hands over: reads stop a
// little before it, so that the walk ends at the deadline with what it has and pruning,
// printing and the process's exit still fit in the run's time (0.55 s of wall time).

#include <cstdint>

namespace uiprobe::platform::linuxdesk {

// Room for pruning, printing and closing the connections after the last read.
inline constexpr uint64_t AFTER_READS_NS = 40'000'000;
// What the readers assume when the core never hands a deadline over: the core's half second.
inline constexpr uint64_t DEFAULT_RUN_NS = 500'000'000;

inline constexpr uint64_t readDeadline(uint64_t runDeadline) {
  return runDeadline > AFTER_READS_NS ? runDeadline - AFTER_READS_NS : 0;
}

}  // namespace uiprobe::platform::linuxdesk
