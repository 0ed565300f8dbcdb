#pragma once
// Event synthesis: what the pointer and keyboard actions post, as plain values.
// A backend that cannot create an event drops it silently; nothing is reported to the caller.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace deskhand::platform {

// A point in the global display space: origin at the top-left of the main display, y down.
struct Point {
  double x = 0;
  double y = 0;
};

// Values are the macOS event types, so the macOS backend passes them through unchanged.
enum class MouseEventType : uint32_t {
  LeftMouseDown = 1,
  LeftMouseUp = 2,
  RightMouseDown = 3,
  RightMouseUp = 4,
  MouseMoved = 5,
  LeftMouseDragged = 6,
  OtherMouseDown = 25,
  OtherMouseUp = 26,
};

enum class MouseButton : uint32_t { Left = 0, Right = 1, Center = 2 };

struct MouseEvent {
  MouseEventType type = MouseEventType::MouseMoved;
  Point point;
  MouseButton button = MouseButton::Left;
  // The click count (1, 2 or 3) reported for a press or release; set on clicks only.
  std::optional<int64_t> clickState;
  // Modifier masks the request holds down (FLAG_MASK_*); 0 leaves the flags as created.
  uint64_t flags = 0;
};

// One scroll-wheel event in line units. Positive vertical scrolls up, positive horizontal left.
struct ScrollEvent {
  int32_t vertical = 0;
  int32_t horizontal = 0;
  // Modifier masks the request holds down (FLAG_MASK_*); 0 leaves the flags as created.
  uint64_t flags = 0;
};

// Event flag masks of the modifier keys (macOS values).
inline constexpr uint64_t FLAG_MASK_SHIFT = 0x20000;
inline constexpr uint64_t FLAG_MASK_CONTROL = 0x40000;
inline constexpr uint64_t FLAG_MASK_ALTERNATE = 0x80000;
inline constexpr uint64_t FLAG_MASK_COMMAND = 0x100000;

struct KeyEvent {
  uint16_t keyCode = 0;  // macOS virtual key code
  bool down = true;
  // When set, the event types these UTF-16 units instead of its key code's character.
  std::optional<std::u16string> text;
  // Modifier masks the event carries; 0 leaves the flags as the event was created.
  uint64_t flags = 0;
};

// The source of one keyboard request's events. It lives from the start of a `type`,
// `key_press` or `hold_key` request to its end; destroying it releases it.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Announces the characters (one user-perceived character each) that a `type` request is about
  // to post, in order, before the first of them. A backend that must give characters keys of
  // their own can then do it once for the whole request; the others ignore it.
  virtual void prepareText(const std::vector<std::u16string>& characters) { (void)characters; }
  virtual void post(const KeyEvent& event) = 0;
};

class Events {
 public:
  virtual ~Events() = default;
  virtual void postMouse(const MouseEvent& event) = 0;
  virtual void postScroll(const ScrollEvent& event) = 0;
  // Never null: a backend whose own source cannot be made still posts through a plain one.
  virtual std::unique_ptr<KeySource> openKeySource() = 0;
  // The current pointer position; absent when it cannot be read.
  virtual std::optional<Point> pointerPosition() = 0;
};

}  // namespace deskhand::platform
