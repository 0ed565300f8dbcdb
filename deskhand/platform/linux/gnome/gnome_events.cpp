#include "deskhand/platform/linux/gnome/gnome_events.h"

#include <linux/input-event-codes.h>

#include "deskhand/platform/linux/gnome/gnome_key_source.h"
#include "deskhand/platform/linux/mouse_event_button.h"
#include "deskhand/platform/linux/wayland/pointer_mapping.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

constexpr auto EXIT_RELEASE_TIMEOUT = std::chrono::milliseconds(80);
// mutter's discrete axes.
constexpr uint32_t AXIS_VERTICAL = 0;
constexpr uint32_t AXIS_HORIZONTAL = 1;

std::optional<uint32_t> evdevButtonOf(const MouseEvent& event) {
  const std::optional<MouseButton> button = buttonOf(event);
  if (!button) return std::nullopt;
  switch (*button) {
    case MouseButton::Left: return BTN_LEFT;
    case MouseButton::Right: return BTN_RIGHT;
    case MouseButton::Center: return BTN_MIDDLE;
  }
  return std::nullopt;
}

}  // namespace

GnomeEvents::GnomeEvents(GnomeWorker& worker, TerminationWatcher& termination)
    : worker_(worker), termination_(termination) {}

GnomeEvents::~GnomeEvents() {
  worker_.run(
      [](GnomeSession* session) {
        if (session) session->releaseAll();
      },
      EXIT_RELEASE_TIMEOUT);
}

void GnomeEvents::postMouse(const MouseEvent& event) {
  worker_.run(
      [event, position = position_](GnomeSession* session) {
        if (!session) return;
        // Every event of the interface carries a position: buttons go down and up where it says.
        const std::optional<Point> landed = session->movePointer(event.point);
        if (!landed) return;
        {
          std::lock_guard lock(position->mutex);
          position->last = landed;
        }
        // NOTE: mutter takes no click count; applications count clicks by timing, and the core's
        // presses of a double or triple click come close enough together.
        if (const auto button = evdevButtonOf(event)) session->pointerButton(*button, isPress(event.type));
      },
      INPUT_JOB_TIMEOUT);
}

void GnomeEvents::postScroll(const ScrollEvent& event) {
  worker_.run(
      [event](GnomeSession* session) {
        if (!session) return;
        // The notches' sign is the wlroots protocol's, which is mutter's too: positive down, right.
        session->scroll(AXIS_VERTICAL, wayland::wheelStep(event.vertical).discrete);
        session->scroll(AXIS_HORIZONTAL, wayland::wheelStep(event.horizontal).discrete);
      },
      INPUT_JOB_TIMEOUT);
}

std::unique_ptr<KeySource> GnomeEvents::openKeySource() { return std::make_unique<GnomeKeySource>(*this); }

std::optional<Point> GnomeEvents::pointerPosition() {
  std::lock_guard lock(position_->mutex);
  return position_->last;
}

void GnomeEvents::releaseAllForExit() {
  // The main thread sends no further presses once the signal is pending; what it holds is let
  // go here, on the worker, before the process ends.
  worker_.run(
      [](GnomeSession* session) {
        if (session) session->releaseAll();
      },
      EXIT_RELEASE_TIMEOUT);
}

}  // namespace deskhand::platform::linuxdesk::gnome
