#include "deskhand/platform/linux/wayland/pointer_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace deskhand::platform::linuxdesk::wayland {
namespace {

// The largest extent the protocol's 32-bit fields carry.
constexpr double MAX_EXTENT = std::numeric_limits<uint32_t>::max();

uint32_t subunits(double offset, double extent) {
  const double scaled = std::round(offset * SUBUNITS_PER_UNIT);
  return static_cast<uint32_t>(std::clamp(scaled, 0.0, extent));
}

}  // namespace

std::optional<Rect> layoutBox(const std::vector<Rect>& frames) {
  std::optional<Rect> box;
  double right = 0;
  double bottom = 0;
  for (const Rect& frame : frames) {
    if (!(frame.width > 0) || !(frame.height > 0)) continue;
    if (!box) {
      box = frame;
      right = frame.x + frame.width;
      bottom = frame.y + frame.height;
      continue;
    }
    box->x = std::min(box->x, frame.x);
    box->y = std::min(box->y, frame.y);
    right = std::max(right, frame.x + frame.width);
    bottom = std::max(bottom, frame.y + frame.height);
  }
  if (box) {
    box->width = right - box->x;
    box->height = bottom - box->y;
  }
  return box;
}

std::optional<AbsoluteMotion> absoluteMotion(const Point& point, const Rect& box) {
  if (std::isnan(point.x) || std::isnan(point.y)) return std::nullopt;
  const double xExtent = std::round(box.width * SUBUNITS_PER_UNIT);
  const double yExtent = std::round(box.height * SUBUNITS_PER_UNIT);
  if (!(xExtent >= 1) || !(yExtent >= 1) || xExtent > MAX_EXTENT || yExtent > MAX_EXTENT) return std::nullopt;
  return AbsoluteMotion{subunits(point.x - box.x, xExtent), subunits(point.y - box.y, yExtent),
                        static_cast<uint32_t>(xExtent), static_cast<uint32_t>(yExtent)};
}

WheelStep wheelStep(int32_t lines) {
  const int64_t notches =
      std::clamp<int64_t>(-static_cast<int64_t>(lines), -MAX_NOTCHES_PER_AXIS, MAX_NOTCHES_PER_AXIS);
  return WheelStep{static_cast<int32_t>(notches), static_cast<double>(notches) * AXIS_VALUE_PER_NOTCH};
}

}  // namespace deskhand::platform::linuxdesk::wayland
