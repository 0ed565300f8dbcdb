#include "deskhand/platform/linux/wayland/wayland_events.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "deskhand/platform/linux/mouse_event_button.h"
#include "deskhand/platform/linux/wayland/pointer_mapping.h"
#include "deskhand/platform/linux/wayland/virtual_keyboard.h"
#include "deskhand/platform/linux/wayland/wayland_key_source.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

constexpr auto EXIT_RELEASE_TIMEOUT = std::chrono::milliseconds(80);

std::optional<uint32_t> nativeButtonOf(const MouseEvent& event) {
  const std::optional<MouseButton> button = buttonOf(event);
  if (!button) return std::nullopt;
  switch (*button) {
    case MouseButton::Left: return BTN_LEFT;
    case MouseButton::Right: return BTN_RIGHT;
    case MouseButton::Center: return BTN_MIDDLE;
  }
  return std::nullopt;
}

std::optional<Rect> layoutOf(const WaylandSession& session) {
  std::vector<Rect> frames;
  for (const auto& output : session.outputs()) {
    frames.push_back(Rect{static_cast<double>(output->x), static_cast<double>(output->y),
                          static_cast<double>(output->width), static_cast<double>(output->height)});
  }
  return layoutBox(frames);
}

void releaseButtons(WaylandSession& session) {
  auto& held = session.heldButtons();
  if (held.empty()) return;
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    zwlr_virtual_pointer_v1_button(session.pointer(), eventTimeMillis(), *it, WL_POINTER_BUTTON_STATE_RELEASED);
  }
  held.clear();
  zwlr_virtual_pointer_v1_frame(session.pointer());
}

}  // namespace

WaylandEvents::WaylandEvents(WaylandWorker& worker, TerminationWatcher& termination)
    : worker_(worker), termination_(termination) {}

WaylandEvents::~WaylandEvents() {
  worker_.run(
      [](WaylandSession* session) {
        if (session) releaseButtons(*session);
      },
      EXIT_RELEASE_TIMEOUT);
}

void WaylandEvents::postMouse(const MouseEvent& event) {
  worker_.run(
      [event, position = position_](WaylandSession* session) {
        if (!session) return;
        const auto box = layoutOf(*session);
        if (!box) return;
        const auto motion = absoluteMotion(event.point, *box);
        if (!motion) return;
        const uint32_t time = eventTimeMillis();
        // Every event of the interface carries a position: buttons go down and up where it says.
        zwlr_virtual_pointer_v1_motion_absolute(session->pointer(), time, motion->x, motion->y, motion->xExtent,
                                                motion->yExtent);
        {
          std::lock_guard lock(position->mutex);
          position->last = Point{box->x + motion->x / SUBUNITS_PER_UNIT, box->y + motion->y / SUBUNITS_PER_UNIT};
        }
        // NOTE: the protocol has no click count; clients count clicks by timing, as on X11, and the
        // core's presses of a double or triple click come close enough together.
        if (const auto button = nativeButtonOf(event)) {
          auto& held = session->heldButtons();
          if (isPress(event.type)) {
            zwlr_virtual_pointer_v1_button(session->pointer(), time, *button, WL_POINTER_BUTTON_STATE_PRESSED);
            held.push_back(*button);
          } else {
            zwlr_virtual_pointer_v1_button(session->pointer(), time, *button, WL_POINTER_BUTTON_STATE_RELEASED);
            if (auto it = std::find(held.begin(), held.end(), *button); it != held.end()) held.erase(it);
          }
        }
        zwlr_virtual_pointer_v1_frame(session->pointer());
      },
      INPUT_JOB_TIMEOUT);
}

void WaylandEvents::postScroll(const ScrollEvent& event) {
  worker_.run(
      [event](WaylandSession* session) {
        if (!session || (event.vertical == 0 && event.horizontal == 0)) return;
        const uint32_t time = eventTimeMillis();
        zwlr_virtual_pointer_v1_axis_source(session->pointer(), WL_POINTER_AXIS_SOURCE_WHEEL);
        const auto send = [&](uint32_t axis, int32_t lines) {
          if (lines == 0) return;
          const WheelStep step = wheelStep(lines);
          zwlr_virtual_pointer_v1_axis_discrete(session->pointer(), time, axis, wl_fixed_from_double(step.value),
                                                step.discrete);
        };
        send(WL_POINTER_AXIS_VERTICAL_SCROLL, event.vertical);
        send(WL_POINTER_AXIS_HORIZONTAL_SCROLL, event.horizontal);
        zwlr_virtual_pointer_v1_frame(session->pointer());
      },
      INPUT_JOB_TIMEOUT);
}

std::unique_ptr<KeySource> WaylandEvents::openKeySource() { return std::make_unique<WaylandKeySource>(*this); }

std::optional<Point> WaylandEvents::pointerPosition() {
  std::lock_guard lock(position_->mutex);
  return position_->last;
}

void WaylandEvents::releaseAllForExit() {
  // The main thread sends no further presses once the signal is pending; what it holds is let
  // go here, on the worker, before the process ends.
  worker_.run(
      [](WaylandSession* session) {
        if (!session) return;
        session->keyboard().releaseAll();
        releaseButtons(*session);
      },
      EXIT_RELEASE_TIMEOUT);
}

}  // namespace deskhand::platform::linuxdesk::wayland
