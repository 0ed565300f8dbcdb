#include "deskhand/platform/macos/mac_events.h"

#include <CoreGraphics/CoreGraphics.h>

#include <cmath>
#include <vector>

#include "deskhand/platform/macos/cf_owned.h"

namespace deskhand::platform::mac {
namespace {

// The interface carries the CoreGraphics values themselves; these pin that down.
static_assert(static_cast<uint32_t>(MouseEventType::LeftMouseDown) == kCGEventLeftMouseDown);
static_assert(static_cast<uint32_t>(MouseEventType::LeftMouseUp) == kCGEventLeftMouseUp);
static_assert(static_cast<uint32_t>(MouseEventType::RightMouseDown) == kCGEventRightMouseDown);
static_assert(static_cast<uint32_t>(MouseEventType::RightMouseUp) == kCGEventRightMouseUp);
static_assert(static_cast<uint32_t>(MouseEventType::MouseMoved) == kCGEventMouseMoved);
static_assert(static_cast<uint32_t>(MouseEventType::LeftMouseDragged) == kCGEventLeftMouseDragged);
static_assert(static_cast<uint32_t>(MouseEventType::OtherMouseDown) == kCGEventOtherMouseDown);
static_assert(static_cast<uint32_t>(MouseEventType::OtherMouseUp) == kCGEventOtherMouseUp);
static_assert(static_cast<uint32_t>(MouseButton::Left) == kCGMouseButtonLeft);
static_assert(static_cast<uint32_t>(MouseButton::Right) == kCGMouseButtonRight);
static_assert(static_cast<uint32_t>(MouseButton::Center) == kCGMouseButtonCenter);
static_assert(FLAG_MASK_SHIFT == kCGEventFlagMaskShift);
static_assert(FLAG_MASK_CONTROL == kCGEventFlagMaskControl);
static_assert(FLAG_MASK_ALTERNATE == kCGEventFlagMaskAlternate);
static_assert(FLAG_MASK_COMMAND == kCGEventFlagMaskCommand);

// Wheel 1 is vertical, wheel 2 horizontal; the third wheel is not used.
constexpr uint32_t WHEEL_COUNT = 2;

void postAtHidTap(CGEventRef event) { CGEventPost(kCGHIDEventTap, event); }

class MacKeySource final : public KeySource {
 public:
  // A null source (the system refused one) is passed on as it is: the events then come from
  // no particular source, which CoreGraphics accepts.
  MacKeySource() : source_(CGEventSourceCreate(kCGEventSourceStateHIDSystemState)) {}

  void post(const KeyEvent& event) override {
    CFOwned<CGEventRef> key(CGEventCreateKeyboardEvent(source_.get(), event.keyCode, event.down));
    if (!key) return;
    if (event.text) {
      // UniChar is its own type, not char16_t: copy rather than alias.
      const std::vector<UniChar> units(event.text->begin(), event.text->end());
      CGEventKeyboardSetUnicodeString(key.get(), units.size(), units.data());
    }
    // An empty mask would clear what the source put there; the event keeps its own flags.
    if (event.flags != 0) CGEventSetFlags(key.get(), static_cast<CGEventFlags>(event.flags));
    postAtHidTap(key.get());
  }

 private:
  CFOwned<CGEventSourceRef> source_;
};

}  // namespace

void MacEvents::postMouse(const MouseEvent& event) {
  // NOTE: a drag between extreme coordinates can ease through infinities; a position that
  // is no number is nowhere to send the window server.
  if (!std::isfinite(event.point.x) || !std::isfinite(event.point.y)) return;
  CFOwned<CGEventRef> mouse(CGEventCreateMouseEvent(nullptr, static_cast<CGEventType>(event.type),
                                                    CGPointMake(event.point.x, event.point.y),
                                                    static_cast<CGMouseButton>(event.button)));
  if (!mouse) return;
  if (event.clickState) CGEventSetIntegerValueField(mouse.get(), kCGMouseEventClickState, *event.clickState);
  // Held modifiers travel on the event too, as applications read them from its flags.
  if (event.flags != 0) CGEventSetFlags(mouse.get(), static_cast<CGEventFlags>(event.flags));
  postAtHidTap(mouse.get());
}

void MacEvents::postScroll(const ScrollEvent& event) {
  CFOwned<CGEventRef> wheel(CGEventCreateScrollWheelEvent2(nullptr, kCGScrollEventUnitLine, WHEEL_COUNT, event.vertical,
                                                           event.horizontal, 0));
  if (!wheel) return;
  if (event.flags != 0) CGEventSetFlags(wheel.get(), static_cast<CGEventFlags>(event.flags));
  postAtHidTap(wheel.get());
}

std::unique_ptr<KeySource> MacEvents::openKeySource() { return std::make_unique<MacKeySource>(); }

std::optional<Point> MacEvents::pointerPosition() {
  // A fresh event carries the pointer's current location.
  CFOwned<CGEventRef> probe(CGEventCreate(nullptr));
  if (!probe) return std::nullopt;
  const CGPoint at = CGEventGetLocation(probe.get());
  return Point{at.x, at.y};
}

}  // namespace deskhand::platform::mac
