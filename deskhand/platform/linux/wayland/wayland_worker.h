#pragma once
// The thread that owns the Wayland connection and does all of the backend's Wayland work (see
// session_worker.h).

#include "deskhand/platform/linux/session_worker.h"
#include "deskhand/platform/linux/wayland/wayland_session.h"

namespace deskhand::platform::linuxdesk::wayland {

using WaylandWorker = SessionWorker<WaylandSession>;

}  // namespace deskhand::platform::linuxdesk::wayland
