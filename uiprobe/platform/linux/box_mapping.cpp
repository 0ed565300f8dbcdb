#include "uiprobe/platform/linux/box_mapping.h"

namespace uiprobe::platform::linuxdesk {

ExtentsOrigin extentsOriginOf(const ToolkitFacts& toolkit) {
  const ToolkitFamily family = toolkitFamily(toolkit.name);
  // GTK 4 measures every widget from its native surface and ignores the coordinate type.
  if (family == ToolkitFamily::gtk && majorVersion(toolkit.version).value_or(0) >= 4) return ExtentsOrigin::window;
  // A Wayland client does not know where its window is: the best it can give is relative.
  if (toolkit.displayServer == DisplayServer::wayland) return ExtentsOrigin::window;
  return ExtentsOrigin::screen;
}

std::optional<ScreenBox> mapToScreen(const ScreenBox& reported, ExtentsOrigin origin,
                                     const std::optional<ScreenPoint>& windowOrigin) {
  if (origin == ExtentsOrigin::screen) return reported;
  if (!windowOrigin) return std::nullopt;
  return ScreenBox{reported.x + windowOrigin->x, reported.y + windowOrigin->y, reported.width, reported.height};
}

}  // namespace uiprobe::platform::linuxdesk
