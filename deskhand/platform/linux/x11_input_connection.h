#pragma once
// The input side's own X connection (XCB). XCB reports a broken connection as a state instead
// of ending the process the way Xlib's I/O error handler does, and reports protocol errors as
// replies we drop, so nothing here can print or exit. Used by one thread at a time (the
// caller's lock).
//
// Every wait for the server has a deadline. A server that lets one pass (stopped, or stuck)
// counts as stalled until it answers a probe: meanwhile nothing waits for it again, so a
// request is delayed by at most one deadline, and the caller sends only releases.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "deskhand/platform/linux/x11_handles.h"
#include "deskhand/platform/linux/x11_round_trip.h"

namespace deskhand::platform::linuxdesk::x11 {

// The longest an input request waits for one answer of the server.
inline constexpr std::chrono::milliseconds ROUND_TRIP_DEADLINE{500};

class InputConnection {
 public:
  // Tries to connect at once; with no reachable server the object stays empty and retries later.
  InputConnection();
  ~InputConnection();
  InputConnection(const InputConnection&) = delete;
  InputConnection& operator=(const InputConnection&) = delete;

  // A working connection, or null. A missing or broken one is (re)opened, at most once per
  // retry interval so an unreachable server costs little.
  xcb_connection_t* get();
  // Counts (re)connections: state tied to an older connection belongs to another server.
  uint64_t generation() const { return generation_; }
  xcb_window_t root() const { return root_; }
  // A window of this connection that names it in the borrowed-keycode marks; the server
  // destroys it when the connection closes.
  xcb_window_t owner() const { return owner_; }
  // True when the connection has the XTEST extension that synthesises input.
  bool canFakeInput() const { return hasXTest_; }

  // False while the server has not answered since a wait for it timed out.
  bool responsive();
  // The deadline for one wait that starts now.
  static Deadline nextDeadline() { return std::chrono::steady_clock::now() + ROUND_TRIP_DEADLINE; }

  // The reply to `cookie` within the deadline; null on error, on timeout (the connection then
  // counts as stalled) or at once while it is stalled.
  template <typename Reply, typename Cookie>
  XcbReply<Reply> reply(Cookie cookie) {
    if (!connection_ || !responsive()) {
      if (connection_) xcb_discard_reply(connection_.get(), cookie.sequence);
      return nullptr;
    }
    WaitOutcome outcome{};
    XcbReply<Reply> answer = awaitReply<Reply>(connection_.get(), cookie, nextDeadline(), outcome);
    if (outcome == WaitOutcome::TimedOut) markStalled();
    return answer;
  }
  // Records that a wait of the caller's own timed out.
  void markStalled();

  // Waits (within the deadline) until the server has handled every request sent so far, so
  // events are delivered before the caller's next wait, and drops the events queued for us.
  // False when the server did not answer.
  bool sync();

 private:
  bool connect();
  void disconnect();

  XcbConnection connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t owner_ = XCB_WINDOW_NONE;
  bool hasXTest_ = false;
  uint64_t generation_ = 0;
  std::optional<unsigned> stalledProbe_;  // the request whose answer ends the stall
  std::optional<std::chrono::steady_clock::time_point> nextAttempt_;
};

}  // namespace deskhand::platform::linuxdesk::x11
