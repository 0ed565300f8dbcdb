// The Linux desktop behind `uiprobe-atspi`: X11 for the workspace, AT-SPI2 through libatspi for
// the accessibility tree (the reference the libdbus reader of `uiprobe` is compared with).
// Nothing connects before the first call.

#include "uiprobe/platform/linux/atspi_accessibility.h"
#include "uiprobe/platform/linux/atspi_workspace.h"
#include "uiprobe/platform/linux/monotonic_clock.h"
#include "uiprobe/platform/linux/x11_window_origins.h"
#include "uiprobe/platform/platform.h"

namespace uiprobe::platform {
namespace {

class AtspiPlatform final : public Platform {
 public:
  Accessibility& accessibility() override { return accessibility_; }
  Workspace& workspace() override { return workspace_; }
  Clock& clock() override { return clock_; }
  void setRunDeadline(uint64_t monotonicNanos) override { session_.setRunDeadline(monotonicNanos); }
  void setWalkDepthLimit(int64_t maxDepth) override { accessibility_.setWalkDepthLimit(maxDepth); }

 private:
  // Declared in order of dependence: destroyed readers first, the connections last.
  linuxdesk::MonotonicClock clock_;
  linuxdesk::X11Connection x11_;
  linuxdesk::AtspiSession session_{x11_, clock_};
  linuxdesk::X11WindowOrigins windowOrigins_{x11_};
  linuxdesk::AtspiAccessibility accessibility_{session_, windowOrigins_};
  linuxdesk::AtspiWorkspace workspace_{x11_, session_};
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<AtspiPlatform>(); }

}  // namespace uiprobe::platform
