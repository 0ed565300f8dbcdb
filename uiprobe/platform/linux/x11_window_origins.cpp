#include "uiprobe/platform/linux/x11_window_origins.h"

namespace uiprobe::platform::linuxdesk {

std::optional<ScreenPoint> X11WindowOrigins::originOf(const WindowIdentity& window) {
  Display* display = x11_.display();
  if (!display) return std::nullopt;
  std::optional<ScreenPoint> found;
  for (const ClientWindow& client : windows_.clients()) {
    if (client.pid != window.pid) continue;
    if (window.title && client.title != window.title) continue;
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, client.window, x11_.root(), 0, 0, &x, &y, &child)) continue;
    const ScreenPoint origin{double(x), double(y)};
    // Two matching windows at different places: which one the element is in cannot be known.
    if (found && (found->x != origin.x || found->y != origin.y)) return std::nullopt;
    found = origin;
  }
  return found;
}

bool X11WindowOrigins::showsWindowOf(int32_t pid) {
  if (!x11_.display()) return false;
  for (const ClientWindow& client : windows_.clients()) {
    if (client.pid == pid) return true;
  }
  return false;
}

}  // namespace uiprobe::platform::linuxdesk
