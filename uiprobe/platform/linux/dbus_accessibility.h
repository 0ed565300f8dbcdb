#pragma once
// The accessibility service over libdbus, reading ahead of the walk (see DbusElementReader).
// Same attributes as the libatspi reader, by the same rules (role_map.h), several times faster:
// replies are matched by serial with many calls in flight on the application's own socket.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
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
  // `windowOrigins` places the boxes of toolkits that measure them from their window; `sway`,
  // when given, places the boxes of native Wayland applications (wayland_boxes.h).
  DbusAccessibility(DbusDesktop& desktop, WindowOriginSource& windowOrigins, SwaySession* sway = nullptr);
  ~DbusAccessibility() override;
  DbusAccessibility(const DbusAccessibility&) = delete;
  DbusAccessibility& operator=(const DbusAccessibility&) = delete;

  // The walk drops the child lists of its deepest level: those are listed as they are.
  void setWalkDepthLimit(int64_t maxDepth) { walkDepthLimit_ = maxDepth; }

  ElementHandle applicationElement(int32_t pid) override;
  AttributeResult copyAttribute(ElementHandle element, std::string_view attribute) override;

 private:
  // How one application's boxes reach the screen in a Wayland session, found on its first box.
  struct WaylandPlacement {
    bool known = false;
    ExtentsOrigin extents = ExtentsOrigin::screen;
    std::optional<ScreenPoint> windowOrigin;
    // An XWayland client in a session without sway's word: placed as on X11.
    bool asOnX11 = false;
  };
  struct ApplicationReader {
    int32_t pid = 0;
    std::unique_ptr<dbus::DbusElementReader> reader;
    ToolkitFacts toolkit;
    ExtentsOrigin extentsOrigin = ExtentsOrigin::screen;
    // By top-level element: where its window is, once asked.
    std::unordered_map<ElementHandle, std::optional<ScreenPoint>> windowOrigins;
    WaylandPlacement wayland;
  };
  // The box on the screen for reported extents of `element` (a handle local to `application`).
  std::optional<ScreenBox> placedBox(ApplicationReader& application, ElementHandle element, const ScreenBox& reported);
  const WaylandPlacement& waylandPlacementOf(ApplicationReader& application);

  DbusDesktop& desktop_;
  WindowOriginSource& windowOrigins_;
  SwaySession* sway_;
  // One reader per application asked for; handles carry the reader's index in their top bits.
  std::vector<ApplicationReader> readers_;
  int64_t walkDepthLimit_ = INT64_MAX;
  // The level at which the walk meets each element handed out in a list (windows are 0).
  std::unordered_map<ElementHandle, int64_t> walkLevels_;
};

}  // namespace uiprobe::platform::linuxdesk
