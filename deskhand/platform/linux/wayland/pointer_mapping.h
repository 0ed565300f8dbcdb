#pragma once
// How the daemon's pointer and wheel values become virtual-pointer requests. Pure arithmetic,
// tested without a compositor.

#include <cstdint>
#include <optional>
#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::wayland {

// Absolute positions travel as fractions x / xExtent of the layout's bounding box; extents in
// hundredths of a unit keep the fractions of a position (2020.5 arrives as 2020.5).
inline constexpr double SUBUNITS_PER_UNIT = 100;

struct AbsoluteMotion {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t xExtent = 0;
  uint32_t yExtent = 0;
};

// The bounding box of the displays' frames (the compositor's output layout); absent without a
// display of positive size.
std::optional<Rect> layoutBox(const std::vector<Rect>& frames);

// `point` (layout coordinates) as a motion_absolute over `box`, clamped to the box as the
// compositor would clamp it. Absent for NaN coordinates or an empty box.
std::optional<AbsoluteMotion> absoluteMotion(const Point& point, const Rect& box);

// Wheel values: our requests count lines with positive up (vertical) and left (horizontal); the
// protocol's axis values are positive down and right.
struct WheelStep {
  int32_t discrete = 0;  // notches, in the protocol's direction
  double value = 0;      // the matching axis value (15 per notch, as a wheel mouse reports)
};
inline constexpr double AXIS_VALUE_PER_NOTCH = 15;
// Far beyond any page, and keeps a huge amount from flooding the application under the pointer.
inline constexpr int32_t MAX_NOTCHES_PER_AXIS = 1000;
WheelStep wheelStep(int32_t lines);

}  // namespace deskhand::platform::linuxdesk::wayland
