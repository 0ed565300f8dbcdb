#pragma once
// Which button a mouse event presses or releases, and whether it presses: one rule for every
// Linux backend, each of which then names the button its own way (X11 button numbers, evdev
// codes).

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

inline bool isPress(MouseEventType type) {
  return type == MouseEventType::LeftMouseDown || type == MouseEventType::RightMouseDown ||
         type == MouseEventType::OtherMouseDown;
}

}  // namespace deskhand::platform::linuxdesk
