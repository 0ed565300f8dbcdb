#pragma once
// The thread that owns the bus connection and the mutter session and does all of the GNOME
// backend's work (see session_worker.h). Between jobs it answers mutter's signals: clipboard
// transfers, the session's end.

#include "deskhand/platform/linux/gnome/gnome_session.h"
#include "deskhand/platform/linux/session_worker.h"

namespace deskhand::platform::linuxdesk::gnome {

using GnomeWorker = SessionWorker<GnomeSession>;

// Creating, starting and warming up a session: a few hundred milliseconds when all is well.
inline constexpr auto SESSION_CONNECT_BUDGET = std::chrono::milliseconds(2500);

}  // namespace deskhand::platform::linuxdesk::gnome
