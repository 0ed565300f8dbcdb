#include "deskhand/platform/linux/x11_round_trip.h"

#include <poll.h>
#include <xcb/xcbext.h>

#include <algorithm>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// Waits until the connection's socket has something to read or the deadline passes; false
// once the deadline has passed.
bool waitReadable(xcb_connection_t* c, Deadline deadline) {
  const auto now = std::chrono::steady_clock::now();
  if (now >= deadline) return false;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
  ::poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, 60'000)));
  return true;
}

}  // namespace

XcbReply<void> awaitReply(xcb_connection_t* c, unsigned sequence, Deadline deadline, WaitOutcome& outcome) {
  xcb_flush(c);
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Reads what the socket holds without blocking, then looks for this request's answer.
    if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
      XcbError dropped(error);
      outcome = reply ? WaitOutcome::Answered : WaitOutcome::Failed;
      return XcbReply<void>(reply);
    }
    if (xcb_connection_has_error(c)) {
      outcome = WaitOutcome::Failed;
      return nullptr;
    }
    if (!waitReadable(c, deadline)) {
      xcb_discard_reply(c, sequence);
      outcome = WaitOutcome::TimedOut;
      return nullptr;
    }
  }
}

bool awaitEvent(xcb_connection_t* c, const std::function<bool(const xcb_generic_event_t&)>& wanted, Deadline deadline) {
  xcb_flush(c);
  for (;;) {
    while (XcbEvent event{xcb_poll_for_event(c)}) {
      if (wanted(*event)) return true;
    }
    if (xcb_connection_has_error(c) || !waitReadable(c, deadline)) return false;
  }
}

}  // namespace deskhand::platform::linuxdesk::x11
