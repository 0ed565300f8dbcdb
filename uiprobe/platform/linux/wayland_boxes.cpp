#include "uiprobe/platform/linux/wayland_boxes.h"

#include <algorithm>

namespace uiprobe::platform::linuxdesk {

ScreenPoint reportedVisibleCorner(ToolkitFamily family, const ScreenBox& frame,
                                  const std::vector<ScreenBox>& children) {
  const ScreenPoint own{static_cast<double>(frame.x), static_cast<double>(frame.y)};
  if (family == ToolkitFamily::qt) return own;
  std::optional<ScreenPoint> corner;
  for (const ScreenBox& child : children) {
    if (child.width <= 0 || child.height <= 0) continue;
    const ScreenPoint point{static_cast<double>(child.x), static_cast<double>(child.y)};
    if (!corner) {
      corner = point;
    } else {
      corner->x = std::min(corner->x, point.x);
      corner->y = std::min(corner->y, point.y);
    }
  }
  return corner.value_or(own);
}

std::optional<ScreenPoint> viewCorner(const std::vector<SwayView>& views, int32_t pid) {
  std::optional<ScreenPoint> corner;
  for (const SwayView& view : views) {
    if (view.pid != pid) continue;
    const ScreenPoint point{view.x, view.y};
    if (corner && (corner->x != point.x || corner->y != point.y)) return std::nullopt;  // which one?
    corner = point;
  }
  return corner;
}

bool isNativeWaylandClient(const std::vector<SwayView>& views, int32_t pid) {
  bool any = false;
  for (const SwayView& view : views) {
    if (view.pid != pid) continue;
    if (view.xwayland) return false;
    any = true;
  }
  return any;
}

}  // namespace uiprobe::platform::linuxdesk
