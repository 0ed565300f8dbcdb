#include "deskhand/platform/linux/x11_input_connection.h"

#include <xcb/xtest.h>

#include <cstdlib>

namespace deskhand::platform::x11 {
namespace {

// Long enough that a daemon without a display does not keep knocking, short enough that one
// started before its X server finds it soon after.
constexpr std::chrono::seconds RECONNECT_INTERVAL{2};

}  // namespace

InputConnection::InputConnection() { connect(); }

InputConnection::~InputConnection() { disconnect(); }

xcb_connection_t* InputConnection::get() {
  if (connection_ && !xcb_connection_has_error(connection_)) return connection_;
  const auto now = std::chrono::steady_clock::now();
  if (nextAttempt_ && now < *nextAttempt_) return nullptr;
  return connect() ? connection_ : nullptr;
}

bool InputConnection::connect() {
  disconnect();
  nextAttempt_ = std::chrono::steady_clock::now() + RECONNECT_INTERVAL;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);  // an errored connection still owns memory
    return false;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem <= 0) {
    xcb_disconnect(connection);
    return false;
  }
  connection_ = connection;
  root_ = screens.data->root;
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
  hasXTest_ = xtest && xtest->present;
  ++generation_;
  return true;
}

void InputConnection::disconnect() {
  if (connection_) xcb_disconnect(connection_);
  connection_ = nullptr;
  root_ = XCB_WINDOW_NONE;
  hasXTest_ = false;
}

void InputConnection::sync() {
  if (!connection_) return;
  // Any request with a reply is a round trip: its answer comes after every earlier request.
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
  std::free(reply);
  // Nobody reads our events (we select none, but every client gets MappingNotify), so they
  // would pile up for the life of the daemon.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
}

}  // namespace deskhand::platform::x11
