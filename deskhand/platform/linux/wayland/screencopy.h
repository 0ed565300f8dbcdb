#pragma once
// One frame of one output through wlr-screencopy, into shared memory of our own.

#include <optional>

#include "deskhand/platform/linux/wayland/wayland_session.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::wayland {

// The output's whole frame in its buffer pixels (the pointer not drawn), top row first. The
// picture owns its shared-memory mapping. Absent when the compositor fails the copy, offers no
// shared-memory format we read, or does not finish by `deadline`.
std::optional<Image> captureOutput(WaylandSession& session, wl_output* output, Deadline deadline);

}  // namespace deskhand::platform::linuxdesk::wayland
