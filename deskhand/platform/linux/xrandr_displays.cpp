#include "deskhand/platform/linux/xrandr_displays.h"

#include <xcb/randr.h>

#include "deskhand/platform/linux/xrandr_cover.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

Display makeDisplay(uint32_t id, int64_t x, int64_t y, int64_t width, int64_t height) {
  Display display;
  display.displayID = id;
  display.width = width;
  display.height = height;
  display.frame =
      Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height)};
  return display;
}

Display wholeRoot(const X11CaptureSession& session) {
  return makeDisplay(session.root(), 0, 0, session.rootWidth(), session.rootHeight());
}

}  // namespace

std::vector<Display> queryDisplays(X11CaptureSession& session) {
  if (!session.hasRandrMonitors()) return {wholeRoot(session)};
  xcb_connection_t* connection = session.connection();
  XcbReply<xcb_randr_get_monitors_reply_t> reply(
      xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, session.root(), 1), nullptr));
  if (!reply) return {wholeRoot(session)};

  std::vector<MonitorArea> monitors;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t& m = *it.data;
    monitors.push_back(MonitorArea{m.name, m.x, m.y, m.width, m.height, m.automatic != 0, m.primary != 0});
  }
  std::vector<Display> displays;
  for (const MonitorArea& monitor : monitorsToList(std::move(monitors))) {
    displays.push_back(makeDisplay(monitor.name, monitor.x, monitor.y, monitor.width, monitor.height));
  }
  if (displays.empty()) displays.push_back(wholeRoot(session));
  return displays;
}

}  // namespace deskhand::platform::linuxdesk::x11
