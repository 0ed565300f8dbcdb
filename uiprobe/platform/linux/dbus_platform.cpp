// The Linux desktop behind `uiprobe`: the X11 workspace of the libatspi backend, with the
// accessibility tree read by the pipelined libdbus reader. `uiprobe-atspi` links
// linux_platform.cpp instead and reads the tree through libatspi. Nothing connects before the
// first call; the reader's run deadline starts here, with the program.

#include "uiprobe/platform/linux/dbus_accessibility.h"
#include "uiprobe/platform/linux/desktop_workspace.h"
#include "uiprobe/platform/linux/monotonic_clock.h"
#include "uiprobe/platform/platform.h"

namespace uiprobe::platform {
namespace {

class DbusLinuxPlatform final : public Platform {
 public:
  Accessibility& accessibility() override { return accessibility_; }
  Workspace& workspace() override { return workspace_; }
  Clock& clock() override { return clock_; }

 private:
  // Declared in order of dependence: destroyed readers first, the connections last.
  linuxdesk::MonotonicClock clock_;
  linuxdesk::X11Connection x11_;
  linuxdesk::AtspiSession session_{x11_, clock_};  // the workspace's application names
  linuxdesk::DbusAccessibility accessibility_;
  linuxdesk::DesktopWorkspace workspace_{x11_, session_};
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<DbusLinuxPlatform>(); }

}  // namespace uiprobe::platform
