#include "deskhand/held_modifiers.h"
#include "deskhand/mouse.h"

namespace deskhand {

using platform::MouseButton;
using platform::MouseEventType;

namespace {

// A left press and release carrying the click state, the pair a double or triple click
// repeats at the same place.
void leftPressAndRelease(Context& context, double x, double y, int64_t clickState) {
  doClick(context, x, y, ClickSpec{.clickState = clickState, .settle = false});
}

}  // namespace

void handleClick(Context& context, const Command& command) {
  if (!command.x || !command.y) {
    context.out.respondError("click requires x, y");
    return;
  }
  auto hold = HeldModifiers::press(context, command);
  if (!hold) return;
  const double x = *command.x, y = *command.y;
  const std::string_view clickType = command.clickType ? std::string_view(*command.clickType) : "single";
  auto& clock = context.platform.clock();

  if (clickType == "double") {
    doClick(context, x, y);
    clock.sleepMicros(CLICK_HOLD_US);
    leftPressAndRelease(context, x, y, 2);
  } else if (clickType == "right") {
    doClick(context, x, y, ClickSpec{MouseButton::Right, MouseEventType::RightMouseDown, MouseEventType::RightMouseUp});
  } else if (clickType == "triple") {
    moveAndSettle(context, x, y);
    for (int64_t clickState = 1; clickState <= 3; ++clickState) {
      leftPressAndRelease(context, x, y, clickState);
      clock.sleepMicros(CLICK_HOLD_US);
    }
  } else if (clickType == "middle") {
    doClick(context, x, y,
            ClickSpec{MouseButton::Center, MouseEventType::OtherMouseDown, MouseEventType::OtherMouseUp});
  } else {
    doClick(context, x, y);
  }
  hold->release();
  context.out.respondOk();
}

}  // namespace deskhand
