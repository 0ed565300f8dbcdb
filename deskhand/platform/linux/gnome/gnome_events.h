#pragma once
// Input synthesis on GNOME through mutter's remote-desktop session: absolute pointer motion in
// the coordinates of the stream of the monitor under the point, buttons, wheel notches, and the
// keyboard (see gnome_key_source.h), sent on the worker's session as session_events.h describes.

#include <optional>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/gnome/gnome_session.h"
#include "deskhand/platform/linux/session_events.h"

namespace deskhand::platform::linuxdesk::gnome {

struct GnomeInput {
  using Session = GnomeSession;
  static std::optional<Point> postMouse(GnomeSession& session, const MouseEvent& event);
  static void postScroll(GnomeSession& session, const ScrollEvent& event);
  static void releaseButtons(GnomeSession& session) { session.releaseAll(); }
  static void releaseAll(GnomeSession& session) { session.releaseAll(); }
};

using GnomeEvents = SessionEvents<GnomeInput>;

}  // namespace deskhand::platform::linuxdesk::gnome

namespace deskhand::platform::linuxdesk {

template <>
std::unique_ptr<KeySource> SessionEvents<gnome::GnomeInput>::openKeySource();

}  // namespace deskhand::platform::linuxdesk
