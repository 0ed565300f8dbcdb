#pragma once
// Input synthesis on a wlroots compositor: the virtual pointer (absolute motion over the output
// layout, buttons, the wheel) and the virtual keyboard (see virtual_keyboard.h), sent on the
// worker's connection as session_events.h describes.

#include <optional>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/session_events.h"
#include "deskhand/platform/linux/wayland/wayland_session.h"

namespace deskhand::platform::linuxdesk::wayland {

struct WlrootsInput {
  using Session = WaylandSession;
  static std::optional<Point> postMouse(WaylandSession& session, const MouseEvent& event);
  static void postScroll(WaylandSession& session, const ScrollEvent& event);
  static void releaseButtons(WaylandSession& session);
  static void releaseAll(WaylandSession& session);
};

using WaylandEvents = SessionEvents<WlrootsInput>;

}  // namespace deskhand::platform::linuxdesk::wayland

namespace deskhand::platform::linuxdesk {

template <>
std::unique_ptr<KeySource> SessionEvents<wayland::WlrootsInput>::openKeySource();

}  // namespace deskhand::platform::linuxdesk
