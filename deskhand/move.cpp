#include "deskhand/mouse.h"

namespace deskhand {

void handleMove(Context& context, const Command& command) {
  if (!command.x || !command.y) {
    context.out.respondError("move requires x, y");
    return;
  }
  moveAndSettle(context, *command.x, *command.y);
  context.out.respondOk();
}

}  // namespace deskhand
