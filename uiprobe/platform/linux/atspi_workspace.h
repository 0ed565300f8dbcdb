#pragma once
// The workspace of a desktop: the running applications are those registered with AT-SPI
// (in registry order) followed by the other processes that own a managed X window; the
// frontmost one owns the active window (wayland_session.h: how each session tells). The AT-SPI side comes from either
// reader (AccessibleApplications).

#include "uiprobe/platform/linux/accessible_applications.h"
#include "uiprobe/platform/linux/ewmh_windows.h"
#include "uiprobe/platform/linux/sway_session.h"
#include "uiprobe/platform/workspace.h"

namespace uiprobe::platform::linuxdesk {

class AtspiWorkspace final : public Workspace {
 public:
  // `sway`, when given, names the focused window in a Wayland session.
  AtspiWorkspace(X11Connection& x11, AccessibleApplications& accessible, SwaySession* sway = nullptr)
      : x11_(x11), windows_(x11), accessible_(accessible), sway_(sway) {}

  std::vector<RunningApplication> runningApplications() override;
  // From the sources the session offers, in the order wayland_session.h gives. Nothing on X11
  // without a display.
  std::optional<RunningApplication> frontmostApplication() override;

 private:
  RunningApplication describe(int32_t pid, bool registered);

  X11Connection& x11_;
  EwmhWindows windows_;
  AccessibleApplications& accessible_;
  SwaySession* sway_;
};

}  // namespace uiprobe::platform::linuxdesk
