#pragma once
// The run budget: half a second from the start of the run, and the count of nodes the walk
// holds. Shared by the driver (before each window) and the walk (at each element and child).

#include <cstdint>

#include "uiprobe/platform/clock.h"

namespace uiprobe {

inline constexpr uint64_t hardTimeoutNs = 500'000'000;

class RunBudget {
 public:
  // Takes `startTime` now: everything after construction, argument parsing included, counts.
  explicit RunBudget(platform::Clock& clock);

  // True once more than hardTimeoutNs have passed since `startTime` (strictly more; the
  // difference is unsigned, so a clock that steps back reads as a long time).
  bool timedOut() const;
  // The monotonic time at which timedOut() turns true, on the platform clock.
  uint64_t deadlineNanos() const { return startTime_ + hardTimeoutNs; }

  int64_t nodeCount = 0;  // nodes the walk currently holds, over all windows

 private:
  platform::Clock& clock_;
  uint64_t startTime_;
};

}  // namespace uiprobe
