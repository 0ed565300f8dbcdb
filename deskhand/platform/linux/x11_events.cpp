#include "deskhand/platform/linux/x11_events.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "deskhand/platform/linux/mouse_event_button.h"
#include "deskhand/platform/linux/x11_fake_input.h"
#include "deskhand/platform/linux/x11_key_source.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// One wheel click per line. Far beyond any page, and keeps a huge amount from flooding the
// server and the application under the pointer with billions of clicks.
constexpr int64_t MAX_WHEEL_CLICKS_PER_AXIS = 1000;

// The pixel that holds a coordinate. Coordinates travel as 16-bit values in the protocol;
// the server then clamps the pointer to the screen. Absent for NaN.
std::optional<int16_t> pixelOf(double coordinate) {
  if (std::isnan(coordinate)) return std::nullopt;
  const double clamped = std::clamp(std::floor(coordinate), double{std::numeric_limits<int16_t>::min()},
                                    double{std::numeric_limits<int16_t>::max()});
  return static_cast<int16_t>(clamped);
}

std::optional<uint8_t> nativeButtonOf(const MouseEvent& event) {
  const std::optional<MouseButton> button = buttonOf(event);
  if (!button) return std::nullopt;
  switch (*button) {
    case MouseButton::Left: return BUTTON_LEFT;
    case MouseButton::Right: return BUTTON_RIGHT;
    case MouseButton::Center: return BUTTON_MIDDLE;
  }
  return std::nullopt;
}

void clickWheel(xcb_connection_t* c, uint8_t button, int64_t lines) {
  for (int64_t i = 0; i < lines; ++i) {
    fakeButton(c, button, true);
    fakeButton(c, button, false);
  }
}

}  // namespace

X11Events::X11Events(TerminationWatcher& termination, GuardianLink& guardian)
    : termination_(termination), guardian_(guardian) {}

X11Events::~X11Events() {
  std::lock_guard lock(mutex_);
  releaseHeldButtons();
}

xcb_connection_t* X11Events::liveConnection() {
  xcb_connection_t* c = connection_.get();
  if (!c || !connection_.canFakeInput()) return nullptr;
  if (connection_.generation() != generationOfHeld_) {
    heldButtons_.clear();  // they were held on a server that is gone
    generationOfHeld_ = connection_.generation();
    guardian_.report(GuardianMessage::Kind::Forget);
    guardian_.report(GuardianMessage::Kind::Owner, 0, connection_.owner());
  }
  return c;
}

void X11Events::pressButton(uint8_t button, bool press) {
  guardian_.report(press ? GuardianMessage::Kind::ButtonDown : GuardianMessage::Kind::ButtonUp, button);
  fakeButton(connection_.get(), button, press);
}

void X11Events::pressKey(xcb_keycode_t code, bool press) {
  guardian_.report(press ? GuardianMessage::Kind::KeyDown : GuardianMessage::Kind::KeyUp, code);
  fakeKey(connection_.get(), code, press);
}

void X11Events::releaseHeldButtons() {
  xcb_connection_t* c = liveConnection();
  if (!c) return;
  for (auto it = heldButtons_.rbegin(); it != heldButtons_.rend(); ++it) pressButton(*it, false);
  heldButtons_.clear();
  connection_.sync();
}

void X11Events::postMouse(const MouseEvent& event) {
  termination_.stopIfEnding();
  std::lock_guard lock(mutex_);
  xcb_connection_t* c = liveConnection();
  if (!c) return;
  const auto x = pixelOf(event.point.x);
  const auto y = pixelOf(event.point.y);
  if (!x || !y) return;
  const auto button = nativeButtonOf(event);
  const bool press = isPress(event.type);
  // A server that stopped answering gets releases only: what it takes later must not press.
  if (!connection_.responsive() && (!button || press)) return;
  // Every event of the interface carries a position: buttons go down and up where it says.
  fakeMotion(c, connection_.root(), *x, *y);
  // NOTE: X has no click count; clients count clicks by timing, and the core's presses of a
  // double or triple click come close enough together.
  if (button) {
    pressButton(*button, press);
    if (press) {
      heldButtons_.push_back(*button);
    } else if (auto it = std::find(heldButtons_.begin(), heldButtons_.end(), *button); it != heldButtons_.end()) {
      heldButtons_.erase(it);
    }
  }
  connection_.sync();
}

void X11Events::postScroll(const ScrollEvent& event) {
  termination_.stopIfEnding();
  std::lock_guard lock(mutex_);
  xcb_connection_t* c = liveConnection();
  if (!c || !connection_.responsive()) return;
  const auto lines = [](int32_t value) { return std::min<int64_t>(std::llabs(value), MAX_WHEEL_CLICKS_PER_AXIS); };
  clickWheel(c, event.vertical > 0 ? BUTTON_WHEEL_UP : BUTTON_WHEEL_DOWN, lines(event.vertical));
  clickWheel(c, event.horizontal > 0 ? BUTTON_WHEEL_LEFT : BUTTON_WHEEL_RIGHT, lines(event.horizontal));
  connection_.sync();
}

std::unique_ptr<KeySource> X11Events::openKeySource() { return std::make_unique<X11KeySource>(*this); }

std::optional<Point> X11Events::pointerPosition() {
  std::lock_guard lock(mutex_);
  xcb_connection_t* c = connection_.get();
  if (!c) return std::nullopt;
  const auto reply = connection_.reply<xcb_query_pointer_reply_t>(xcb_query_pointer(c, connection_.root()));
  if (!reply) return std::nullopt;
  // On another X screen the coordinates are that screen's, outside our display space.
  if (!reply->same_screen) return std::nullopt;
  return Point{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
}

}  // namespace deskhand::platform::linuxdesk::x11
