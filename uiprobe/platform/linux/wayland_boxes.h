#pragma once
// Boxes of native Wayland applications. No toolkit knows where its window is on Wayland, so
// extents asked for in screen coordinates come relative to the window's surface: GTK, Chromium,
// Firefox and LibreOffice from the surface's corner, client-side shadow included; Qt from its
// output's origin. The window's place comes from the compositor (sway's view rectangle, which
// excludes the shadow); the shadow's offset is where the frame's children begin; Qt's frame
// itself begins at its output's origin. The sum is the origin that box_mapping.h adds to every
// reported box. Pure rules, tested without a desktop.

#include <algorithm>
#include <optional>
#include <vector>

#include "uiprobe/platform/linux/box_mapping.h"
#include "uiprobe/platform/linux/sway_ipc.h"

namespace uiprobe::platform::linuxdesk {

// Where the window's visible part begins in the space the toolkit reports in: for Qt the
// frame's own corner, for the others the corner of the union of the frame's children with real
// extents (the frame's own corner when it has none).
ScreenPoint reportedVisibleCorner(ToolkitFamily family, const ScreenBox& frame, const std::vector<ScreenBox>& children);

// The place of `pid`'s window in the layout: its view's corner when it has one view, or several
// at one place; nothing otherwise.
std::optional<ScreenPoint> viewCorner(const std::vector<SwayView>& views, int32_t pid);

// Whether `pid` shows native Wayland windows only (an XWayland client reports screen
// coordinates like any X client).
bool isNativeWaylandClient(const std::vector<SwayView>& views, int32_t pid);

// The origin to add to the reported boxes: the view's corner less the reported visible corner.
inline ScreenPoint windowOriginFor(const ScreenPoint& viewCorner, const ScreenPoint& reportedCorner) {
  return ScreenPoint{viewCorner.x - reportedCorner.x, viewCorner.y - reportedCorner.y};
}

// Window origins for box_mapping.h from sway's views (read once, by the caller).
class SwayWindowOrigins final : public WindowOriginSource {
 public:
  explicit SwayWindowOrigins(std::vector<SwayView> views) : views_(std::move(views)) {}
  std::optional<ScreenPoint> originOf(const WindowIdentity& window) override { return viewCorner(views_, window.pid); }
  bool showsWindowOf(int32_t pid) override {
    return std::any_of(views_.begin(), views_.end(), [pid](const SwayView& view) { return view.pid == pid; });
  }

 private:
  std::vector<SwayView> views_;
};

}  // namespace uiprobe::platform::linuxdesk
