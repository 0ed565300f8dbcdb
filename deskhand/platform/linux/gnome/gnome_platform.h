#pragma once
// The platform on a GNOME session (mutter): input through mutter's remote-desktop session,
// displays from its display configuration, captures from its screen-cast streams through
// PipeWire, all over one bus connection on a worker thread.

#include <memory>

#include "deskhand/platform/platform.h"

namespace deskhand::platform::linuxdesk::gnome {

// Never null; the session is made on the worker thread as it starts.
std::unique_ptr<Platform> makeGnomePlatform();

}  // namespace deskhand::platform::linuxdesk::gnome
