#pragma once
// mutter's monitors as deskhand sees them: DisplayConfig's state (physical monitors with their
// modes, logical monitors placed in the layout) turned into one rectangle per logical monitor in
// layout coordinates, and the point of a monitor's screen-cast stream that a layout point is.
// Pure arithmetic over plain values, tested without mutter.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::gnome {

// What GetCurrentState says, reduced to what the layout needs.
struct MonitorMode {
  int32_t width = 0;
  int32_t height = 0;
  bool current = false;
};
struct PhysicalMonitor {
  std::string connector;
  std::vector<MonitorMode> modes;
};
struct LogicalMonitor {
  int32_t x = 0;
  int32_t y = 0;
  double scale = 1;
  uint32_t transform = 0;  // 0 normal, 1-3 rotated by 90° steps, 4-7 the same flipped
  bool primary = false;
  std::vector<std::string> connectors;
};
// The layout modes of DisplayConfig's "layout-mode" property.
enum class LayoutMode : uint32_t { Logical = 1, Physical = 2 };
struct DisplayState {
  std::vector<PhysicalMonitor> monitors;
  std::vector<LogicalMonitor> logicalMonitors;
  LayoutMode layoutMode = LayoutMode::Physical;
};

struct MonitorGeometry {
  // The first monitor of the logical monitor (the others mirror it): its stream is recorded by
  // this name and its display id derives from it.
  std::string connector;
  // Where the monitor lies in the layout, in layout units.
  Rect frame;
  // Stream coordinates per layout unit: mutter divides a monitor stream's coordinates by the
  // monitor's scale when the layout is logical, and takes them as they are when it is physical.
  double streamScale = 1;
};

// One entry per logical monitor that has a connected monitor with a current mode, in
// DisplayConfig's order. A logical layout divides the current mode by the scale; a rotation by
// 90° or 270° swaps width and height.
std::vector<MonitorGeometry> monitorGeometry(const DisplayState& state);

// A layout point as NotifyPointerMotionAbsolute takes it: the monitor (index into `monitors`)
// and that monitor's stream coordinates. The monitor that contains the point; a point outside
// every monitor goes to the nearest one, clamped to its edge, as mutter would clamp a pointer
// leaving the layout. Absent for NaN coordinates or no monitor.
struct StreamPoint {
  size_t monitor = 0;
  double x = 0;
  double y = 0;
};
std::optional<StreamPoint> streamPointFor(const Point& point, const std::vector<MonitorGeometry>& monitors);

// The layout point a stream point of `monitor` stands for: what the pointer is after a motion.
Point layoutPointFor(const StreamPoint& point, const MonitorGeometry& monitor);

}  // namespace deskhand::platform::linuxdesk::gnome
