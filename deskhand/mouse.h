#pragma once
// The pointer actions and the two building blocks they share.

#include <cstdint>
#include <optional>

#include "deskhand/daemon.h"

namespace deskhand {

// Wait after every pointer move, so the target sees the pointer arrive before a press.
inline constexpr uint32_t MOVE_SETTLE_US = 50000;
// Wait between a click's press and release, and between the clicks of a double or triple.
// Equal to MOVE_SETTLE_US today, but tuned separately.
inline constexpr uint32_t CLICK_HOLD_US = 50000;

// A pointer event with no click state (moves, drags, plain presses and releases).
inline platform::MouseEvent mouseEvent(platform::MouseEventType type, platform::Point point, uint64_t flags = 0) {
  return platform::MouseEvent{type, point, platform::MouseButton::Left, std::nullopt, flags};
}

// Posts a pointer move to (x, y), then waits MOVE_SETTLE_US.
void moveAndSettle(Context& context, double x, double y);

struct ClickSpec {
  platform::MouseButton button = platform::MouseButton::Left;
  platform::MouseEventType downType = platform::MouseEventType::LeftMouseDown;
  platform::MouseEventType upType = platform::MouseEventType::LeftMouseUp;
  int64_t clickState = 1;
  bool settle = true;
};

// One press and release at (x, y), CLICK_HOLD_US apart, both carrying the click state; with
// `settle`, a moveAndSettle first. No wait follows the release.
void doClick(Context& context, double x, double y, const ClickSpec& click = {});

void handleClick(Context& context, const Command& command);
void handleDrag(Context& context, const Command& command);
void handleScroll(Context& context, const Command& command);
void handleMouseDown(Context& context, const Command& command);
void handleMouseUp(Context& context, const Command& command);
void handleMove(Context& context, const Command& command);
void handleCursorPosition(Context& context, const Command& command);

}  // namespace deskhand
