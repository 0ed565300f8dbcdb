#pragma once
// Owners of the handles the linux backend gets from XCB and the system: every reply, error and
// event XCB allocates with malloc, the connections, and file descriptors. No path frees one of
// them by hand.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "deskhand/platform/linux/unique_fd.h"

namespace deskhand::platform::linuxdesk::x11 {

// Owner of memory from malloc: XCB replies, errors and events.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;
using XcbError = std::unique_ptr<xcb_generic_error_t, FreeDeleter>;
using XcbEvent = std::unique_ptr<xcb_generic_event_t, FreeDeleter>;

struct XcbDisconnect {
  // An errored connection still owns memory, so it is disconnected too.
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

}  // namespace deskhand::platform::linuxdesk::x11
