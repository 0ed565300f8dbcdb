#pragma once
// The readers' cap, derived from the run's deadline that the core hands over: reads stop a
// little before it, so that the walk ends at the deadline with what it has and pruning,
// printing and the process's exit still fit in the run's time (0.55 s of wall time). That time
// counts from the process's start: on a loaded machine exec and start-up alone take a tenth of
// a second or more before the core's clock starts, and the reads give that time back.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace uiprobe::platform::linuxdesk {

// Room for pruning, printing and closing the connections after the last read.
inline constexpr uint64_t AFTER_READS_NS = 40'000'000;
// What the readers assume when the core never hands a deadline over: the core's half second.
inline constexpr uint64_t DEFAULT_RUN_NS = 500'000'000;

// The whole process's wall time, from its start to its exit.
inline constexpr uint64_t PROCESS_WALL_NS = 550'000'000;

inline constexpr uint64_t readDeadline(uint64_t runDeadline, std::optional<uint64_t> processStart) {
  const uint64_t beforeRunEnds = runDeadline > AFTER_READS_NS ? runDeadline - AFTER_READS_NS : 0;
  if (!processStart) return beforeRunEnds;
  return std::min(beforeRunEnds, *processStart + (PROCESS_WALL_NS - AFTER_READS_NS));
}

}  // namespace uiprobe::platform::linuxdesk
