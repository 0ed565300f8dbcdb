// mouse_down and mouse_up: the halves of a press, for gestures the host composes itself.
#include "deskhand/mouse.h"

namespace deskhand {

using platform::MouseEventType;

void handleMouseDown(Context& context, const Command& command) {
  if (!command.x || !command.y) {
    context.out.respondError("mouse_down requires x, y");
    return;
  }
  moveAndSettle(context, *command.x, *command.y);
  context.platform.events().postMouse(mouseEvent(MouseEventType::LeftMouseDown, {*command.x, *command.y}));
  context.out.respondOk();
}

void handleMouseUp(Context& context, const Command& command) {
  auto& events = context.platform.events();
  // Without a full position the button goes up wherever the pointer is now.
  const platform::Point at = command.x && command.y ? platform::Point{*command.x, *command.y}
                                                    : events.pointerPosition().value_or(platform::Point{0, 0});
  events.postMouse(mouseEvent(MouseEventType::LeftMouseUp, at));
  context.out.respondOk();
}

}  // namespace deskhand
