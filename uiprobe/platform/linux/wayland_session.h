#pragma once
// What kind of session uiprobe runs in, and what that decides: where the frontmost application
// comes from, and whether an application's boxes come relative to its window. Pure rules,
// tested without a desktop.
//
// - X11: the X server's active window names the frontmost application; boxes are screen boxes.
// - sway (and wlroots kin that answer sway's IPC): its focused view names it; its view
//   rectangles place the windows (wayland_boxes.h).
// - any other Wayland compositor (GNOME's mutter, KWin): nothing public tells where a native
//   Wayland window is, so their boxes are left out; the frontmost application is the one whose
//   AT-SPI frame is ACTIVE (toolkits set it on the window that has the keyboard focus), and
//   XWayland's active window only when no frame says so.

#include <cstdint>
#include <optional>
#include <vector>

#include "uiprobe/platform/linux/sway_ipc.h"
#include "uiprobe/platform/linux/toolkit.h"

namespace uiprobe::platform::linuxdesk {

enum class SessionKind { x11, sway, otherWayland };

// `waylandDisplay`: WAYLAND_DISPLAY is set; `swayAnswered`: sway's IPC gave its views.
SessionKind sessionKindOf(bool waylandDisplay, bool swayAnswered);

enum class FrontmostSource {
  swayFocusedView,
  x11ActiveWindow,   // _NET_ACTIVE_WINDOW (XWayland's, in a Wayland session)
  atspiActiveFrame,  // the first application in registry order with an ACTIVE top-level element
};

// The sources to ask, in order; the first that names a process decides.
std::vector<FrontmostSource> frontmostSources(SessionKind session);

// How an application of a Wayland session shows its windows: natively (boxes relative to the
// window) or through XWayland (screen boxes, as on X11). sway says so per view; without its word
// an application that owns a window on XWayland is an X client, and any other a native one.
DisplayServer displayServerInWaylandSession(const std::optional<std::vector<SwayView>>& views, int32_t pid,
                                            bool ownsXWaylandWindow);

}  // namespace uiprobe::platform::linuxdesk
