#pragma once
// The displays of the X screen: its RandR monitors, each named by its monitor's name atom, which
// the server keeps for its whole life, so an id from one query names the same monitor in the
// next.

#include <vector>

#include "deskhand/platform/linux/x11_capture_session.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::x11 {

// The primary monitor first, then the others in the server's order. An automatic monitor that
// monitors defined by hand (xrandr --setmonitor) cover wholly is left out (see xrandr_cover.h).
// Without RandR 1.5, or with no monitor at all, the whole root window is the one display, named
// by the root window's id.
std::vector<Display> queryDisplays(X11CaptureSession& session);

}  // namespace deskhand::platform::linuxdesk::x11
