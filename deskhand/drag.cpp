#include <algorithm>
#include <cmath>

#include "deskhand/held_modifiers.h"
#include "deskhand/mouse.h"

namespace deskhand {

using platform::MouseEventType;

namespace {

constexpr double DRAG_POINTS_PER_SECOND = 2000;
constexpr double DRAG_MIN_SECONDS = 0.1;
constexpr double DRAG_MAX_SECONDS = 0.5;
constexpr double DRAG_EVENTS_PER_SECOND = 60;

// How long a drag over `distance` points takes: its speed, bounded so short drags still
// register as drags and long ones do not stall the daemon. A distance that is not a number
// (infinite coordinates) takes the shortest time.
double dragSeconds(double distance) {
  const double seconds = distance / DRAG_POINTS_PER_SECOND;
  return seconds >= DRAG_MIN_SECONDS ? std::min(seconds, DRAG_MAX_SECONDS) : DRAG_MIN_SECONDS;
}

// Cubic ease-out: fast at first, slowing into the target as a hand does.
double easeOut(double t) { return 1 - std::pow(1 - t, 3); }

}  // namespace

void handleDrag(Context& context, const Command& command) {
  if (!command.x || !command.y || !command.toX || !command.toY) {
    context.out.respondError("drag requires x, y, toX, toY");
    return;
  }
  auto hold = HeldModifiers::press(context, command);
  if (!hold) return;
  const uint64_t flags = context.modifierFlags;
  const double x = *command.x, y = *command.y, toX = *command.toX, toY = *command.toY;
  auto& events = context.platform.events();
  auto& clock = context.platform.clock();

  events.postMouse(mouseEvent(MouseEventType::MouseMoved, {x, y}, flags));
  clock.sleepMicros(MOVE_SETTLE_US);
  events.postMouse(mouseEvent(MouseEventType::LeftMouseDown, {x, y}, flags));
  clock.sleepMicros(MOVE_SETTLE_US);

  const double dx = toX - x, dy = toY - y;
  const double seconds = dragSeconds(std::hypot(dx, dy));
  const int steps = std::max(1, static_cast<int>(DRAG_EVENTS_PER_SECOND * seconds));
  const auto stepMicros = static_cast<uint32_t>(seconds / steps * 1e6);
  for (int i = 1; i <= steps; ++i) {
    const double e = easeOut(static_cast<double>(i) / steps);
    // The last step lands exactly on the target; x + dx can miss it by a rounding step.
    const platform::Point point = i == steps ? platform::Point{toX, toY} : platform::Point{x + dx * e, y + dy * e};
    events.postMouse(mouseEvent(MouseEventType::LeftMouseDragged, point, flags));
    clock.sleepMicros(stepMicros);
  }
  events.postMouse(mouseEvent(MouseEventType::LeftMouseUp, {toX, toY}, flags));
  hold->release();
  context.out.respondOk();
}

}  // namespace deskhand
