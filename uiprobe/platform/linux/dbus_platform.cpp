// The Linux desktop behind `uiprobe`: X11 (or, in a Wayland session, sway's IPC) for the
// workspace, AT-SPI2 read by the pipelined libdbus reader (no libatspi). `uiprobe-atspi` links
// atspi_platform.cpp instead and reads through libatspi. Nothing connects before the first call;
// reads stop by the deadline the core hands over.

#include "uiprobe/platform/linux/atspi_workspace.h"
#include "uiprobe/platform/linux/dbus_accessibility.h"
#include "uiprobe/platform/linux/dbus_desktop.h"
#include "uiprobe/platform/linux/monotonic_clock.h"
#include "uiprobe/platform/linux/sway_session.h"
#include "uiprobe/platform/linux/x11_connection.h"
#include "uiprobe/platform/linux/x11_window_origins.h"
#include "uiprobe/platform/platform.h"

namespace uiprobe::platform {
namespace {

class DbusPlatform final : public Platform {
 public:
  Accessibility& accessibility() override { return accessibility_; }
  Workspace& workspace() override { return workspace_; }
  Clock& clock() override { return clock_; }
  void setRunDeadline(uint64_t monotonicNanos) override { desktop_.setRunDeadline(monotonicNanos); }
  void setWalkDepthLimit(int64_t maxDepth) override { accessibility_.setWalkDepthLimit(maxDepth); }

 private:
  // Declared in order of dependence: destroyed readers first, the connections last.
  linuxdesk::MonotonicClock clock_;
  linuxdesk::X11Connection x11_;
  linuxdesk::DbusDesktop desktop_{x11_};
  linuxdesk::X11WindowOrigins windowOrigins_{x11_};
  linuxdesk::SwaySession sway_{[this] { return desktop_.deadlineNs(); }};
  linuxdesk::DbusAccessibility accessibility_{desktop_, windowOrigins_, &sway_};
  linuxdesk::AtspiWorkspace workspace_{x11_, desktop_, &sway_};
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<DbusPlatform>(); }

}  // namespace uiprobe::platform
