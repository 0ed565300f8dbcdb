#pragma once
// The workspace of an X desktop for the libdbus reader. The rules are DesktopWorkspace's (the
// AT-SPI applications in registry order, then the other owners of managed windows; the
// frontmost one owns the active window), with the AT-SPI side read over libdbus: libatspi
// would fetch each application's whole cache (Cache.GetItems) before the first answer, which
// freezes a large application and spends the run's budget.

#include "uiprobe/platform/linux/dbus_desktop.h"
#include "uiprobe/platform/linux/ewmh_windows.h"
#include "uiprobe/platform/linux/sway_session.h"
#include "uiprobe/platform/workspace.h"

namespace uiprobe::platform::linuxdesk {

class DbusWorkspace final : public Workspace {
 public:
  // `sway`, when given, names the focused window in a Wayland session.
  DbusWorkspace(X11Connection& x11, DbusDesktop& desktop, SwaySession* sway = nullptr)
      : x11_(x11), windows_(x11), desktop_(desktop), sway_(sway) {}

  std::vector<RunningApplication> runningApplications() override;
  // In a Wayland session the owner of sway's focused view, else (and on X) the owner of the
  // active window; then the application with an ACTIVE frame. Nothing without a display.
  std::optional<RunningApplication> frontmostApplication() override;

 private:
  RunningApplication describe(int32_t pid, const DbusApplication* accessible);

  X11Connection& x11_;
  EwmhWindows windows_;
  DbusDesktop& desktop_;
  SwaySession* sway_;
};

}  // namespace uiprobe::platform::linuxdesk
