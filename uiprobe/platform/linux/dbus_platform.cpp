// The Linux desktop behind `uiprobe`: X11 (or, in a Wayland session, sway's IPC) for the
// workspace, AT-SPI2 read by the pipelined libdbus reader (no libatspi). `uiprobe-atspi` links linux_platform.cpp instead and reads
// through libatspi. Nothing connects before the first call; the run's deadline starts here,
// with the program.

#include "uiprobe/platform/linux/dbus_accessibility.h"
#include "uiprobe/platform/linux/dbus_desktop.h"
#include "uiprobe/platform/linux/dbus_workspace.h"
#include "uiprobe/platform/linux/monotonic_clock.h"
#include "uiprobe/platform/linux/sway_session.h"
#include "uiprobe/platform/linux/x11_connection.h"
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
  linuxdesk::DbusDesktop desktop_{x11_};
  linuxdesk::SwaySession sway_{desktop_.deadlineNs()};
  linuxdesk::DbusAccessibility accessibility_{desktop_, &sway_};
  linuxdesk::DbusWorkspace workspace_{x11_, desktop_, &sway_};
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<DbusLinuxPlatform>(); }

}  // namespace uiprobe::platform
