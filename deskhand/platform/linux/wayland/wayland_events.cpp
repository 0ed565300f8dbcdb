#include "deskhand/platform/linux/wayland/wayland_events.h"

#include <wayland-client.h>

#include <algorithm>

#include "deskhand/platform/linux/mouse_event_button.h"
#include "deskhand/platform/linux/wayland/pointer_mapping.h"
#include "deskhand/platform/linux/wayland/virtual_keyboard.h"
#include "deskhand/platform/linux/wayland/wayland_key_source.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

std::optional<Rect> layoutOf(const WaylandSession& session) {
  std::vector<Rect> frames;
  for (const auto& output : session.outputs()) {
    frames.push_back(Rect{static_cast<double>(output->x), static_cast<double>(output->y),
                          static_cast<double>(output->width), static_cast<double>(output->height)});
  }
  return layoutBox(frames);
}

}  // namespace

void WlrootsInput::releaseButtons(WaylandSession& session) {
  auto& held = session.heldButtons();
  if (held.empty()) return;
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    zwlr_virtual_pointer_v1_button(session.pointer(), eventTimeMillis(), *it, WL_POINTER_BUTTON_STATE_RELEASED);
  }
  held.clear();
  zwlr_virtual_pointer_v1_frame(session.pointer());
}

std::optional<Point> WlrootsInput::postMouse(WaylandSession& session, const MouseEvent& event) {
  const auto box = layoutOf(session);
  if (!box) return std::nullopt;
  const auto motion = absoluteMotion(event.point, *box);
  if (!motion) return std::nullopt;
  const uint32_t time = eventTimeMillis();
  // Every event of the interface carries a position: buttons go down and up where it says.
  zwlr_virtual_pointer_v1_motion_absolute(session.pointer(), time, motion->x, motion->y, motion->xExtent,
                                          motion->yExtent);
  // NOTE: the protocol has no click count; clients count clicks by timing, as on X11, and the
  // core's presses of a double or triple click come close enough together.
  if (const auto button = evdevButtonOf(event)) {
    auto& held = session.heldButtons();
    if (isPress(event.type)) {
      zwlr_virtual_pointer_v1_button(session.pointer(), time, *button, WL_POINTER_BUTTON_STATE_PRESSED);
      held.push_back(*button);
    } else {
      zwlr_virtual_pointer_v1_button(session.pointer(), time, *button, WL_POINTER_BUTTON_STATE_RELEASED);
      if (auto it = std::find(held.begin(), held.end(), *button); it != held.end()) held.erase(it);
    }
  }
  zwlr_virtual_pointer_v1_frame(session.pointer());
  return Point{box->x + motion->x / SUBUNITS_PER_UNIT, box->y + motion->y / SUBUNITS_PER_UNIT};
}

void WlrootsInput::postScroll(WaylandSession& session, const ScrollEvent& event) {
  if (event.vertical == 0 && event.horizontal == 0) return;
  const uint32_t time = eventTimeMillis();
  zwlr_virtual_pointer_v1_axis_source(session.pointer(), WL_POINTER_AXIS_SOURCE_WHEEL);
  const auto send = [&](uint32_t axis, int32_t lines) {
    if (lines == 0) return;
    const WheelStep step = wheelStep(lines);
    zwlr_virtual_pointer_v1_axis_discrete(session.pointer(), time, axis, wl_fixed_from_double(step.value),
                                          step.discrete);
  };
  send(WL_POINTER_AXIS_VERTICAL_SCROLL, event.vertical);
  send(WL_POINTER_AXIS_HORIZONTAL_SCROLL, event.horizontal);
  zwlr_virtual_pointer_v1_frame(session.pointer());
}

void WlrootsInput::releaseAll(WaylandSession& session) {
  session.keyboard().releaseAll();
  releaseButtons(session);
}

}  // namespace deskhand::platform::linuxdesk::wayland

namespace deskhand::platform::linuxdesk {

template <>
std::unique_ptr<KeySource> SessionEvents<wayland::WlrootsInput>::openKeySource() {
  return std::make_unique<wayland::WaylandKeySource>(*this);
}

}  // namespace deskhand::platform::linuxdesk
