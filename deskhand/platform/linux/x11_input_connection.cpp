#include "deskhand/platform/linux/x11_input_connection.h"

#include <xcb/xcbext.h>
#include <xcb/xtest.h>

#include "deskhand/platform/linux/x11_borrow_marks.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// Long enough that a daemon without a display does not keep knocking, short enough that one
// started before its X server finds it soon after.
constexpr std::chrono::seconds RECONNECT_INTERVAL{2};

}  // namespace

InputConnection::InputConnection() { connect(); }

InputConnection::~InputConnection() { disconnect(); }

xcb_connection_t* InputConnection::get() {
  if (connection_ && !xcb_connection_has_error(connection_.get())) return connection_.get();
  const auto now = std::chrono::steady_clock::now();
  if (nextAttempt_ && now < *nextAttempt_) return nullptr;
  return connect() ? connection_.get() : nullptr;
}

bool InputConnection::connect() {
  disconnect();
  nextAttempt_ = std::chrono::steady_clock::now() + RECONNECT_INTERVAL;
  int screenNumber = 0;
  XcbConnection connection(xcb_connect(nullptr, &screenNumber));
  if (xcb_connection_has_error(connection.get())) return false;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem <= 0) return false;
  connection_ = std::move(connection);
  xcb_connection_t* c = connection_.get();
  root_ = screens.data->root;
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
  hasXTest_ = xtest && xtest->present;
  // Keycodes that a daemon (and its guardian) left bound when they died go back first. Before
  // our own owner window exists: the server hands a dead client's window ids to the next
  // client, so ours may carry the very id that names the dead daemon.
  BorrowMarks(c, root_, nextDeadline()).restoreOrphans(nextDeadline());
  // Never mapped and selects nothing: it exists only to be destroyed with the connection.
  owner_ = xcb_generate_id(c);
  const uint32_t overrideRedirect = 1;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, owner_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  ++generation_;
  return true;
}

void InputConnection::disconnect() {
  connection_.reset();
  root_ = XCB_WINDOW_NONE;
  owner_ = XCB_WINDOW_NONE;
  hasXTest_ = false;
  stalledProbe_.reset();
}

void InputConnection::markStalled() {
  if (!connection_ || stalledProbe_) return;
  stalledProbe_ = xcb_get_input_focus(connection_.get()).sequence;
  xcb_flush(connection_.get());
}

bool InputConnection::responsive() {
  if (!stalledProbe_) return true;
  if (!connection_) return false;
  void* answer = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (!xcb_poll_for_reply(connection_.get(), *stalledProbe_, &answer, &error)) return false;
  XcbReply<void> dropped(answer);
  XcbError droppedError(error);
  stalledProbe_.reset();
  return true;
}

bool InputConnection::sync() {
  if (!connection_) return false;
  // Any request with a reply is a round trip: its answer comes after every earlier request.
  const bool answered = reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(connection_.get())) != nullptr;
  // Nobody reads our events (we select none, but every client gets MappingNotify), so they
  // would pile up for the life of the daemon.
  while (XcbEvent event{xcb_poll_for_event(connection_.get())}) {
  }
  return answered;
}

}  // namespace deskhand::platform::linuxdesk::x11
