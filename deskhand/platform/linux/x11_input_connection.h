#pragma once
// The input side's own X connection (XCB). XCB reports a broken connection as a state instead
// of ending the process the way Xlib's I/O error handler does, and reports protocol errors as
// replies we drop, so nothing here can print or exit. Used by one thread at a time (the
// caller's lock).

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace deskhand::platform::x11 {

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
  // True when the connection has the XTEST extension that synthesises input.
  bool canFakeInput() const { return hasXTest_; }

  // Waits until the server has handled every request sent so far (so events are delivered
  // before the caller's next wait), and drops the events and errors queued for us.
  void sync();

 private:
  bool connect();
  void disconnect();

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  bool hasXTest_ = false;
  uint64_t generation_ = 0;
  std::optional<std::chrono::steady_clock::time_point> nextAttempt_;
};

}  // namespace deskhand::platform::x11
