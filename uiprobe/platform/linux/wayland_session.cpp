#include "uiprobe/platform/linux/wayland_session.h"

#include "uiprobe/platform/linux/wayland_boxes.h"

namespace uiprobe::platform::linuxdesk {

SessionKind sessionKindOf(bool waylandDisplay, bool swayAnswered) {
  if (!waylandDisplay) return SessionKind::x11;
  return swayAnswered ? SessionKind::sway : SessionKind::otherWayland;
}

std::vector<FrontmostSource> frontmostSources(SessionKind session) {
  using S = FrontmostSource;
  switch (session) {
    case SessionKind::x11: return {S::x11ActiveWindow, S::atspiActiveFrame};
    case SessionKind::sway: return {S::swayFocusedView, S::x11ActiveWindow, S::atspiActiveFrame};
    // XWayland's active window is stale while a native window has the focus: the frames first.
    case SessionKind::otherWayland: return {S::atspiActiveFrame, S::x11ActiveWindow};
  }
  return {};
}

DisplayServer displayServerInWaylandSession(const std::optional<std::vector<SwayView>>& views, int32_t pid,
                                            bool ownsXWaylandWindow) {
  if (views) {
    // Without a view of its own the window cannot be placed: as good as native.
    const bool placedByX = !isNativeWaylandClient(*views, pid) && viewCorner(*views, pid);
    return placedByX ? DisplayServer::x11 : DisplayServer::wayland;
  }
  return ownsXWaylandWindow ? DisplayServer::x11 : DisplayServer::wayland;
}

}  // namespace uiprobe::platform::linuxdesk
