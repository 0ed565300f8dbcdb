// The macOS desktop behind `uiprobe`: ApplicationServices for the accessibility tree, AppKit's
// workspace for the applications. Nothing is asked of the system before the first call, so all
// of it counts against the run's budget.

#include "uiprobe/platform/macos/mac_accessibility.h"
#include "uiprobe/platform/macos/mac_clock.h"
#include "uiprobe/platform/macos/mac_workspace.h"
#include "uiprobe/platform/platform.h"

namespace uiprobe::platform {
namespace {

class MacPlatform final : public Platform {
 public:
  Accessibility& accessibility() override { return accessibility_; }
  Workspace& workspace() override { return workspace_; }
  Clock& clock() override { return clock_; }
  void setRunDeadline(uint64_t monotonicNanos) override { accessibility_.setRunDeadline(monotonicNanos); }

 private:
  mac::MacClock clock_;
  mac::MacWorkspace workspace_;
  mac::MacAccessibility accessibility_{clock_};
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<MacPlatform>(); }

}  // namespace uiprobe::platform
