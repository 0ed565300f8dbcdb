#pragma once
// The platform on a wlroots compositor (sway and kin): virtual pointer and keyboard, xdg-output
// displays, screencopy captures, over one Wayland connection on a worker thread.

#include <memory>

#include "deskhand/platform/linux/wayland/wayland_session.h"
#include "deskhand/platform/platform.h"

namespace deskhand::platform::linuxdesk::wayland {

// Takes over a session that connect() made; never null.
std::unique_ptr<Platform> makeWlrootsPlatform(std::unique_ptr<WaylandSession> session);

}  // namespace deskhand::platform::linuxdesk::wayland
