#include "deskhand/platform/linux/gnome/gnome_events.h"

#include "deskhand/platform/linux/gnome/gnome_key_source.h"
#include "deskhand/platform/linux/mouse_event_button.h"
#include "deskhand/platform/linux/wayland/pointer_mapping.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

// mutter's discrete axes.
constexpr uint32_t AXIS_VERTICAL = 0;
constexpr uint32_t AXIS_HORIZONTAL = 1;

}  // namespace

std::optional<Point> GnomeInput::postMouse(GnomeSession& session, const MouseEvent& event) {
  // Every event of the interface carries a position: buttons go down and up where it says.
  const std::optional<Point> landed = session.movePointer(event.point);
  if (!landed) return std::nullopt;
  // NOTE: mutter takes no click count; applications count clicks by timing, and the core's
  // presses of a double or triple click come close enough together.
  if (const auto button = evdevButtonOf(event)) session.pointerButton(*button, isPress(event.type));
  return landed;
}

void GnomeInput::postScroll(GnomeSession& session, const ScrollEvent& event) {
  // The notches' sign is the wlroots protocol's, which is mutter's too: positive down, right.
  session.scroll(AXIS_VERTICAL, wayland::wheelStep(event.vertical).discrete);
  session.scroll(AXIS_HORIZONTAL, wayland::wheelStep(event.horizontal).discrete);
}

}  // namespace deskhand::platform::linuxdesk::gnome

namespace deskhand::platform::linuxdesk {

template <>
std::unique_ptr<KeySource> SessionEvents<gnome::GnomeInput>::openKeySource() {
  return std::make_unique<gnome::GnomeKeySource>(*this);
}

}  // namespace deskhand::platform::linuxdesk
