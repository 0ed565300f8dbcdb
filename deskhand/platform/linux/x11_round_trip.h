#pragma once
// Waiting for the X server with a deadline. XCB's own reply functions wait as long as the
// server takes, and a stopped server takes forever; these wait on the connection's socket for
// at most the time given.

#include <xcb/xcb.h>

#include <chrono>
#include <functional>

#include "deskhand/platform/linux/x11_handles.h"

namespace deskhand::platform::linuxdesk::x11 {

using Deadline = std::chrono::steady_clock::time_point;

enum class WaitOutcome { Answered, Failed, TimedOut };

// The reply to request `sequence` once it comes before `deadline`; null on an error reply, a
// broken connection or the deadline (told apart by `outcome`). A reply that comes too late is
// dropped by XCB when it arrives.
XcbReply<void> awaitReply(xcb_connection_t* c, unsigned sequence, Deadline deadline, WaitOutcome& outcome);

template <typename Reply, typename Cookie>
XcbReply<Reply> awaitReply(xcb_connection_t* c, Cookie cookie, Deadline deadline, WaitOutcome& outcome) {
  return XcbReply<Reply>(static_cast<Reply*>(awaitReply(c, cookie.sequence, deadline, outcome).release()));
}

// Reads events until one satisfies `wanted` (true) or the deadline passes or the connection
// breaks (false). The events read on the way are dropped.
bool awaitEvent(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t&)>& wanted, Deadline deadline);

}  // namespace deskhand::platform::linuxdesk::x11
