// Which session uiprobe runs in, where the frontmost application comes from there, and which
// applications of a Wayland session report window-relative boxes.

#include "uiprobe/platform/linux/wayland_session.h"

#include <gtest/gtest.h>

namespace uiprobe::platform::linuxdesk {
namespace {

TEST(WaylandSession, TheSessionKindFromTheDisplayAndSwaysAnswer) {
  EXPECT_EQ(sessionKindOf(false, false), SessionKind::x11);
  EXPECT_EQ(sessionKindOf(false, true), SessionKind::x11);  // a stray SWAYSOCK in an X session
  EXPECT_EQ(sessionKindOf(true, true), SessionKind::sway);
  EXPECT_EQ(sessionKindOf(true, false), SessionKind::otherWayland);  // GNOME, KWin, or sway gone
}

TEST(WaylandSession, FrontmostSourcesInTheOrderEachSessionTrusts) {
  using S = FrontmostSource;
  EXPECT_EQ(frontmostSources(SessionKind::x11), (std::vector<S>{S::x11ActiveWindow, S::atspiActiveFrame}));
  EXPECT_EQ(frontmostSources(SessionKind::sway),
            (std::vector<S>{S::swayFocusedView, S::x11ActiveWindow, S::atspiActiveFrame}));
  // XWayland's active window says nothing while a native window has the focus.
  EXPECT_EQ(frontmostSources(SessionKind::otherWayland), (std::vector<S>{S::atspiActiveFrame, S::x11ActiveWindow}));
}

TEST(WaylandSession, WhichApplicationsShowThroughXWayland) {
  SwayView native;
  native.pid = 10;
  native.x = 100;
  SwayView x11 = native;
  x11.pid = 20;
  x11.xwayland = true;
  const std::vector<SwayView> views{native, x11};
  struct Case {
    const char* what;
    std::optional<std::vector<SwayView>> views;
    int32_t pid;
    bool ownsXWaylandWindow;
    DisplayServer expected;
  };
  const Case cases[] = {
      {"sway: a native view", views, 10, false, DisplayServer::wayland},
      {"sway: an XWayland view", views, 20, false, DisplayServer::x11},
      {"sway: no view at all", views, 30, true, DisplayServer::wayland},
      {"no sway: a window on XWayland", std::nullopt, 20, true, DisplayServer::x11},
      {"no sway: none on XWayland", std::nullopt, 10, false, DisplayServer::wayland},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(displayServerInWaylandSession(c.views, c.pid, c.ownsXWaylandWindow), c.expected);
  }
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk
