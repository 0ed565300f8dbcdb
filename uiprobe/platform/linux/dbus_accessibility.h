#pragma once
// The accessibility service over libdbus, reading ahead of the walk (see DbusElementReader).
// Same attributes as the libatspi reader, by the same rules (role_map.h), several times faster:
// replies are matched by serial with many calls in flight on the application's own socket.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/linux/box_mapping.h"
#include "uiprobe/platform/linux/dbus_desktop.h"
#include "uiprobe/platform/linux/sway_session.h"

namespace uiprobe::platform::linuxdesk {

namespace dbus {
class DbusElementReader;
}  // namespace dbus

class DbusAccessibility : public Accessibility {
 public:
  // Nothing connects before the first call; the run's deadline is the desktop's.
  // `sway`, when given, places the boxes of native Wayland applications (wayland_boxes.h).
  explicit DbusAccessibility(DbusDesktop& desktop, SwaySession* sway = nullptr);
  ~DbusAccessibility() override;
  DbusAccessibility(const DbusAccessibility&) = delete;
  DbusAccessibility& operator=(const DbusAccessibility&) = delete;

  ElementHandle applicationElement(int32_t pid) override;
  AttributeResult copyAttribute(ElementHandle element, std::string_view attribute) override;

 private:
  // How one application's boxes reach the screen, found on its first box.
  struct Placement {
    bool known = false;
    ExtentsOrigin extents = ExtentsOrigin::screen;
    std::optional<ScreenPoint> windowOrigin;
  };
  const Placement& placementOf(std::size_t readerIndex);

  DbusDesktop& desktop_;
  SwaySession* sway_;
  std::vector<ToolkitFacts> toolkits_;  // per reader
  std::vector<Placement> placements_;   // per reader
  // One reader per application asked for; handles carry the reader's index in their top bits.
  std::vector<std::pair<int32_t, std::unique_ptr<dbus::DbusElementReader>>> readers_;
};

}  // namespace uiprobe::platform::linuxdesk
