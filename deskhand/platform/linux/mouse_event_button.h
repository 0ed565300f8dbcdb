#pragma once
// Which button a mouse event presses or releases, and whether it presses: one rule for every
// Linux backend, each of which then names the button its own way (X11 button numbers, evdev
// codes).

#include <linux/input-event-codes.h>

#include <cstdint>
#include <optional>

#include "deskhand/platform/events.h"

namespace deskhand::platform::linuxdesk {

// Nothing for moves and drags, which press nothing.
inline std::optional<MouseButton> buttonOf(const MouseEvent& event) {
  switch (event.type) {
    case MouseEventType::LeftMouseDown:
    case MouseEventType::LeftMouseUp: return MouseButton::Left;
    case MouseEventType::RightMouseDown:
    case MouseEventType::RightMouseUp: return MouseButton::Right;
    case MouseEventType::OtherMouseDown:
    case MouseEventType::OtherMouseUp:
      switch (event.button) {
        case MouseButton::Left:
        case MouseButton::Right:
        case MouseButton::Center: return event.button;
      }
      return std::nullopt;
    case MouseEventType::MouseMoved:
    case MouseEventType::LeftMouseDragged: return std::nullopt;
  }
  return std::nullopt;
}

// The evdev code of the button an event presses or releases (what Wayland compositors take).
inline std::optional<uint32_t> evdevButtonOf(const MouseEvent& event) {
  const std::optional<MouseButton> button = buttonOf(event);
  if (!button) return std::nullopt;
  switch (*button) {
    case MouseButton::Left: return BTN_LEFT;
    case MouseButton::Right: return BTN_RIGHT;
    case MouseButton::Center: return BTN_MIDDLE;
  }
  return std::nullopt;
}

inline bool isPress(MouseEventType type) {
  return type == MouseEventType::LeftMouseDown || type == MouseEventType::RightMouseDown ||
         type == MouseEventType::OtherMouseDown;
}

}  // namespace deskhand::platform::linuxdesk
