#include "deskhand/platform/linux/x11_compose_paint.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// The part of `image` at (x, y) of size width x height, sharing its pixels.
Image view(const Image& image, const PixelRect& part) {
  return Image{part.width, part.height, image.stride, image.layout,
               std::shared_ptr<const uint8_t>(image.pixels, image.pixels.get() + part.y * image.stride + part.x * 4)};
}

}  // namespace

std::vector<bool> windowsToLeaveOut(const std::vector<TopLevelWindow>& windows,
                                    const std::set<std::string>& excludedIds) {
  std::set<uint32_t> excludedPids;
  for (const auto& window : windows) {
    if (excludedIds.contains(window.applicationId) && window.pid) excludedPids.insert(*window.pid);
  }
  std::vector<bool> leaveOut;
  for (const auto& window : windows) {
    leaveOut.push_back(excludedIds.contains(window.applicationId) ||
                       (window.pid && excludedPids.contains(*window.pid)));
  }
  return leaveOut;
}

PixelRect pixmapPartIn(const PixelRect& outer, const PixelRect& area) {
  const PixelRect visible = intersect(outer, area);
  if (visible.empty()) return PixelRect{};
  return PixelRect{visible.x - outer.x, visible.y - outer.y, visible.width, visible.height};
}

void paintWindow(Canvas& canvas, const PixelRect& area, const PixelRect& outer, const PixelRect& read,
                 const Image& content, const std::vector<PixelRect>& shown, bool blendAlpha) {
  for (const PixelRect& part : shown) {
    const PixelRect painted = intersect(part, read);
    if (painted.empty()) continue;
    canvas.paint(view(content, PixelRect{painted.x - read.x, painted.y - read.y, painted.width, painted.height}),
                 outer.x + painted.x - area.x, outer.y + painted.y - area.y, blendAlpha);
  }
}

}  // namespace deskhand::platform::linuxdesk::x11
