#include "uiprobe/budget.h"

namespace uiprobe {

RunBudget::RunBudget(platform::Clock& clock) : clock_(clock), startTime_(clock.monotonicNanos()) {}

bool RunBudget::timedOut() const { return clock_.monotonicNanos() - startTime_ > hardTimeoutNs; }

uint64_t RunBudget::remainingNanos() const {
  const uint64_t elapsed = clock_.monotonicNanos() - startTime_;
  return elapsed >= hardTimeoutNs ? 0 : hardTimeoutNs - elapsed;
}

}  // namespace uiprobe
