#include "uiprobe/budget.h"

namespace uiprobe {

RunBudget::RunBudget(platform::Clock& clock) : clock_(clock), startTime_(clock.monotonicNanos()) {}

bool RunBudget::timedOut() const { return clock_.monotonicNanos() - startTime_ > hardTimeoutNs; }

}  // namespace uiprobe
