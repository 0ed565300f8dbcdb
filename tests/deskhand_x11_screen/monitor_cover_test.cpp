// Which RandR monitors become displays: hand-made monitors hide an automatic one only when they
// cover it.
#include "deskhand/platform/linux/xrandr_cover.h"

#include <gtest/gtest.h>

#include <vector>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// The two helpers differ only in the sixth field, which tells automatic monitors from hand-made
// ones.
MonitorArea automatic(uint32_t name, int64_t x, int64_t y, int64_t w, int64_t h, bool primary = false) {
  return MonitorArea{name, x, y, w, h, true, primary};
}
MonitorArea handMade(uint32_t name, int64_t x, int64_t y, int64_t w, int64_t h, bool primary = false) {
  return MonitorArea{name, x, y, w, h, false, primary};
}

std::vector<uint32_t> namesOf(const std::vector<MonitorArea>& monitors) {
  std::vector<uint32_t> names;
  for (const MonitorArea& m : monitors) names.push_back(m.name);
  return names;
}

// An automatic monitor is dropped only if the hand-made ones together cover every pixel of it;
// hand-made monitors with an area are listed either way. The primary moves to the front and the
// others keep their order.
TEST(MonitorCover, AutomaticMonitorStaysUnlessHandMadeOnesCoverIt) {
  struct Case {
    const char* what;
    std::vector<MonitorArea> monitors;
    std::vector<uint32_t> listed;
  };
  // Coverage is about the union, not the sum of areas: the overlapping pieces add up to 12000 for
  // an output of 10000, so a sum could hide a gap. In the gap case column 50 is uncovered, 100
  // pixels in all, and that is enough to keep monitor 1. Each output is judged by itself: the two
  // halves hide 1 but leave 5. Monitors with a zero side are not listed.
  const Case cases[] = {
      {"only automatic", {automatic(1, 0, 0, 1280, 720)}, {1}},
      {"two halves cover it",
       {automatic(1, 0, 0, 1280, 720), handMade(2, 0, 0, 640, 720), handMade(3, 640, 0, 640, 720)},
       {2, 3}},
      {"one half left after deleting the other", {automatic(1, 0, 0, 1280, 720), handMade(2, 0, 0, 640, 720)}, {1, 2}},
      {"overlapping pieces still cover it",
       {automatic(1, 0, 0, 100, 100), handMade(2, 0, 0, 60, 100), handMade(3, 40, 0, 60, 50),
        handMade(4, 40, 50, 60, 50)},
       {2, 3, 4}},
      {"a one-pixel gap",
       {automatic(1, 0, 0, 100, 100), handMade(2, 0, 0, 50, 100), handMade(3, 51, 0, 49, 100)},
       {1, 2, 3}},
      {"a hand-made monitor bigger than the output",
       {automatic(1, 0, 0, 100, 100), handMade(2, -10, -10, 200, 200)},
       {2}},
      {"two outputs, one cut in two",
       {automatic(1, 0, 0, 100, 100), automatic(5, 100, 0, 50, 50), handMade(2, 0, 0, 50, 100),
        handMade(3, 50, 0, 50, 100)},
       {5, 2, 3}},
      {"primary first", {automatic(1, 0, 0, 100, 100), automatic(5, 100, 0, 50, 50, true)}, {5, 1}},
      {"primary hand-made first",
       {automatic(1, 0, 0, 100, 100), handMade(2, 0, 0, 50, 100), handMade(3, 50, 0, 50, 100, true)},
       {3, 2}},
      {"empty monitors are not displays",
       {automatic(1, 0, 0, 100, 0), handMade(2, 0, 0, 0, 10), automatic(3, 0, 0, 5, 5)},
       {3}},
      {"none", {}, {}},
  };
  // Comparing the names as a vector checks the order as well as the selection.
  for (const Case& c : cases) EXPECT_EQ(namesOf(monitorsToList(c.monitors)), c.listed) << c.what;
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::x11
