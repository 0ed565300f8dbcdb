#pragma once
// The narrow interface between the snapshot core and the desktop it reads.
// Each backend defines one `makePlatform()`; the core takes a `Platform&` and never calls the
// factory, so tests hand it the fake. A backend connects lazily, on its first call, so that
// its set-up counts against the run's time budget.

#include <cstdint>
#include <memory>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/clock.h"
#include "uiprobe/platform/workspace.h"

namespace uiprobe::platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Accessibility& accessibility() = 0;
  virtual Workspace& workspace() = 0;
  virtual Clock& clock() = 0;
  // The run's deadline on clock().monotonicNanos(), handed over by the core before anything
  // else is asked. A backend that can bound its own calls stops reading early enough for the
  // result to be printed by then; one that cannot may ignore it.
  virtual void setRunDeadline(uint64_t monotonicNanos) { (void)monotonicNanos; }
  // The deepest level the walk visits (windows are level 0), handed over once the options are
  // read. The walk still asks for the child lists of the deepest level and drops them: a
  // backend that works to build a child list may skip that work there.
  virtual void setWalkDepthLimit(int64_t maxDepth) { (void)maxDepth; }
};

std::unique_ptr<Platform> makePlatform();

}  // namespace uiprobe::platform
