#include <algorithm>
#include <limits>

#include "deskhand/held_modifiers.h"
#include "deskhand/mouse.h"

namespace deskhand {

namespace {

constexpr int64_t DEFAULT_SCROLL_LINES = 3;

// Wheel counts are 32-bit: a larger amount scrolls as far as one event can.
int32_t wheelLines(int64_t amount, bool negate) {
  constexpr int64_t LOW = std::numeric_limits<int32_t>::min();
  constexpr int64_t HIGH = std::numeric_limits<int32_t>::max();
  const int64_t bounded = std::clamp(amount, LOW - 1, HIGH + 1);  // negating cannot overflow now
  return static_cast<int32_t>(std::clamp(negate ? -bounded : bounded, LOW, HIGH));
}

}  // namespace

void handleScroll(Context& context, const Command& command) {
  if (!command.x || !command.y || !command.direction) {
    context.out.respondError("scroll requires x, y, direction");
    return;
  }
  auto hold = HeldModifiers::press(context, command);
  if (!hold) return;
  const int64_t amount = command.amount.value_or(DEFAULT_SCROLL_LINES);
  const std::string_view direction = *command.direction;
  platform::ScrollEvent scroll;
  scroll.flags = context.modifierFlags;
  if (direction == "up") scroll.vertical = wheelLines(amount, false);
  else if (direction == "down") scroll.vertical = wheelLines(amount, true);
  else if (direction == "left") scroll.horizontal = wheelLines(amount, false);
  else if (direction == "right") scroll.horizontal = wheelLines(amount, true);

  moveAndSettle(context, *command.x, *command.y);
  context.platform.events().postScroll(scroll);
  hold->release();
  context.out.respondOk();
}

}  // namespace deskhand
