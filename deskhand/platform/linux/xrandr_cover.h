#pragma once
// Which RandR monitors are listed as displays: a pure rule, table-tested without a display.

#include <cstdint>
#include <vector>

namespace deskhand::platform::linuxdesk::x11 {

struct MonitorArea {
  uint32_t name = 0;  // the monitor's name atom: its display id
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool automatic = false;  // made by the server for an output, not by hand (xrandr --setmonitor)
  bool primary = false;
};

// The monitors to list, primary first, then the others in the server's order; empty ones are
// left out. Hand-made monitors are usually cut from an output whose automatic monitor then
// shows the same pixels twice, so an automatic monitor is left out when the hand-made ones
// together cover all of it, and kept otherwise: every pixel an output shows stays on some
// listed display, whatever monitors were defined or deleted by hand.
std::vector<MonitorArea> monitorsToList(std::vector<MonitorArea> monitors);

// Whether the union of `cover` holds every point of `area`.
bool coveredBy(const MonitorArea& area, const std::vector<MonitorArea>& cover);

}  // namespace deskhand::platform::linuxdesk::x11
