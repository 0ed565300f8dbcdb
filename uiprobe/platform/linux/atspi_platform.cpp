// The Linux desktop behind uiprobe: X11 for the workspace, AT-SPI2 through libatspi for the
// accessibility tree. Nothing connects before the first call.

#include "uiprobe/platform/linux/atspi_accessibility.h"
#include "uiprobe/platform/linux/desktop_workspace.h"
#include "uiprobe/platform/linux/monotonic_clock.h"
#include "uiprobe/platform/platform.h"

namespace uiprobe::platform {
namespace {

class LinuxPlatform final : public Platform {
 public:
  Accessibility& accessibility() override { return accessibility_; }
  Workspace& workspace() override { return workspace_; }
  Clock& clock() override { return clock_; }

 private:
  // Declared in order of dependence: destroyed readers first, the connections last.
  linuxdesk::MonotonicClock clock_;
  linuxdesk::X11Connection x11_;
  linuxdesk::AtspiSession session_{x11_, clock_};
  linuxdesk::AtspiAccessibility accessibility_{session_};
  linuxdesk::DesktopWorkspace workspace_{x11_, session_};
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<LinuxPlatform>(); }

}  // namespace uiprobe::platform
