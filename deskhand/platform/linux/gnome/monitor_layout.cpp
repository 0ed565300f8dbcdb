#include "deskhand/platform/linux/gnome/monitor_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

const MonitorMode* currentMode(const DisplayState& state, const std::string& connector) {
  for (const PhysicalMonitor& monitor : state.monitors) {
    if (monitor.connector != connector) continue;
    for (const MonitorMode& mode : monitor.modes) {
      if (mode.current && mode.width > 0 && mode.height > 0) return &mode;
    }
  }
  return nullptr;
}

// How far `value` lies outside [low, high]; 0 inside.
double outside(double value, double low, double high) {
  if (value < low) return low - value;
  if (value > high) return value - high;
  return 0;
}

// Just below `limit`: the last stream coordinate still on the monitor.
double clampBelow(double value, double limit) { return std::clamp(value, 0.0, std::nextafter(limit, 0.0)); }

}  // namespace

std::vector<MonitorGeometry> monitorGeometry(const DisplayState& state) {
  std::vector<MonitorGeometry> out;
  for (const LogicalMonitor& logical : state.logicalMonitors) {
    if (logical.connectors.empty() || !(logical.scale > 0) || !std::isfinite(logical.scale)) continue;
    const MonitorMode* mode = currentMode(state, logical.connectors.front());
    if (!mode) continue;
    const bool sideways = logical.transform % 2 == 1;
    double width = sideways ? mode->height : mode->width;
    double height = sideways ? mode->width : mode->height;
    double streamScale = 1;
    if (state.layoutMode == LayoutMode::Logical) {
      width = std::round(width / logical.scale);
      height = std::round(height / logical.scale);
      streamScale = logical.scale;
    }
    if (width < 1 || height < 1) continue;
    out.push_back(MonitorGeometry{logical.connectors.front(),
                                  Rect{static_cast<double>(logical.x), static_cast<double>(logical.y), width, height},
                                  streamScale});
  }
  return out;
}

std::optional<StreamPoint> streamPointFor(const Point& point, const std::vector<MonitorGeometry>& monitors) {
  if (std::isnan(point.x) || std::isnan(point.y) || monitors.empty()) return std::nullopt;
  size_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < monitors.size(); ++i) {
    const Rect& f = monitors[i].frame;
    const double dx = outside(point.x, f.x, f.x + f.width);
    const double dy = outside(point.y, f.y, f.y + f.height);
    const bool inside = point.x >= f.x && point.x < f.x + f.width && point.y >= f.y && point.y < f.y + f.height;
    const double distance = inside ? -1 : std::hypot(dx, dy);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  const MonitorGeometry& monitor = monitors[best];
  const double scale = monitor.streamScale;
  return StreamPoint{best, clampBelow((point.x - monitor.frame.x) * scale, monitor.frame.width * scale),
                     clampBelow((point.y - monitor.frame.y) * scale, monitor.frame.height * scale)};
}

Point layoutPointFor(const StreamPoint& point, const MonitorGeometry& monitor) {
  return Point{monitor.frame.x + point.x / monitor.streamScale, monitor.frame.y + point.y / monitor.streamScale};
}

}  // namespace deskhand::platform::linuxdesk::gnome
