#pragma once
// The real clocks and sleeps. Sleeps end early once the process has been asked to terminate,
// so a request that is cut short reaches its clean-up without waiting out its pauses.

#include "deskhand/platform/clock.h"
#include "deskhand/platform/linux/termination_watcher.h"

namespace deskhand::platform::linuxdesk {

class SystemClock final : public Clock {
 public:
  explicit SystemClock(TerminationWatcher& termination) : termination_(termination) {}
  uint64_t monotonicNanos() override;
  double wallSeconds() override;
  void sleepMicros(uint32_t micros) override;

 private:
  TerminationWatcher& termination_;
};

}  // namespace deskhand::platform::linuxdesk
