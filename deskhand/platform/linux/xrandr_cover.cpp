#include "deskhand/platform/linux/xrandr_cover.h"

#include <algorithm>

namespace deskhand::platform::linuxdesk::x11 {

bool coveredBy(const MonitorArea& area, const std::vector<MonitorArea>& cover) {
  // The edges of the covering rectangles cut the area into cells that each lie wholly inside or
  // wholly outside every rectangle; the area is covered when every cell is. Few monitors, so
  // the cells are few.
  std::vector<int64_t> xs{area.x, area.x + area.width};
  std::vector<int64_t> ys{area.y, area.y + area.height};
  for (const MonitorArea& piece : cover) {
    for (int64_t x : {piece.x, piece.x + piece.width}) {
      if (x > area.x && x < area.x + area.width) xs.push_back(x);
    }
    for (int64_t y : {piece.y, piece.y + piece.height}) {
      if (y > area.y && y < area.y + area.height) ys.push_back(y);
    }
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      const bool inside = std::any_of(cover.begin(), cover.end(), [&](const MonitorArea& piece) {
        return piece.x <= xs[i] && xs[i + 1] <= piece.x + piece.width && piece.y <= ys[j] &&
               ys[j + 1] <= piece.y + piece.height;
      });
      if (!inside) return false;
    }
  }
  return true;
}

std::vector<MonitorArea> monitorsToList(std::vector<MonitorArea> monitors) {
  std::erase_if(monitors, [](const MonitorArea& m) { return m.width <= 0 || m.height <= 0; });
  std::vector<MonitorArea> handMade;
  std::copy_if(monitors.begin(), monitors.end(), std::back_inserter(handMade),
               [](const MonitorArea& m) { return !m.automatic; });
  std::erase_if(monitors, [&](const MonitorArea& m) { return m.automatic && coveredBy(m, handMade); });
  std::stable_partition(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
  return monitors;
}

}  // namespace deskhand::platform::linuxdesk::x11
