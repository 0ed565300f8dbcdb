#pragma once
// The workspace of an X desktop: the running applications are those registered with AT-SPI
// (in registry order) followed by the other processes that own a managed window; the
// frontmost one owns the active window.

#include "uiprobe/platform/linux/atspi_session.h"
#include "uiprobe/platform/linux/ewmh_windows.h"
#include "uiprobe/platform/workspace.h"

namespace uiprobe::platform::linuxdesk {

class DesktopWorkspace final : public Workspace {
 public:
  DesktopWorkspace(X11Connection& x11, AtspiSession& session) : x11_(x11), windows_(x11), session_(session) {}

  std::vector<RunningApplication> runningApplications() override;
  // Nothing without a display.
  std::optional<RunningApplication> frontmostApplication() override;

 private:
  RunningApplication describe(int32_t pid, const AtspiApplication* accessible);

  X11Connection& x11_;
  EwmhWindows windows_;
  AtspiSession& session_;
};

}  // namespace uiprobe::platform::linuxdesk
