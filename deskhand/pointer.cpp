#include "deskhand/mouse.h"

namespace deskhand {

using platform::MouseEvent;
using platform::MouseEventType;

void moveAndSettle(Context& context, double x, double y) {
  context.platform.events().postMouse(mouseEvent(MouseEventType::MouseMoved, {x, y}, context.modifierFlags));
  context.platform.clock().sleepMicros(MOVE_SETTLE_US);
}

void doClick(Context& context, double x, double y, const ClickSpec& click) {
  if (click.settle) moveAndSettle(context, x, y);
  auto& events = context.platform.events();
  events.postMouse(MouseEvent{click.downType, {x, y}, click.button, click.clickState, context.modifierFlags});
  context.platform.clock().sleepMicros(CLICK_HOLD_US);
  events.postMouse(MouseEvent{click.upType, {x, y}, click.button, click.clickState, context.modifierFlags});
}

}  // namespace deskhand
