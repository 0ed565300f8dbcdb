/*
 * Checks how a display state becomes monitor rectangles and how points move between the shared
 * layout and one monitor's stream. monitorGeometry combines logical monitors with their current
 * modes, streamPointFor picks a monitor for a layout point and converts the point to stream
 * pixels, and layoutPointFor converts back. The point tests use hand-written rectangles, so they
 * do not depend on monitorGeometry.
 */
#include "deskhand/platform/linux/gnome/monitor_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

// Only the first two logical monitors should survive, as Meta-2 has no current mode and the last
// entry names no connector. The scale goes to the first monitor and the transform to the second,
// so a case can vary one alone. Meta-0's current mode is second in its list, so taking the first
// entry would wrongly give 1920 x 1080.
DisplayState twoMonitors(LayoutMode mode, double scale = 1, uint32_t transform = 0) {
  DisplayState state;
  state.layoutMode = mode;
  state.monitors = {
      {"Meta-0", {{1920, 1080, false}, {1280, 720, true}}},
      {"Meta-1", {{1024, 768, true}}},
      {"Meta-2", {{800, 600, false}}},  // no current mode: off
  };
  state.logicalMonitors = {
      {0, 0, scale, 0, true, {"Meta-0"}},
      {1280, 0, 1, transform, false, {"Meta-1"}},
      {3000, 0, 1, 0, false, {"Meta-2"}},
      {4000, 0, 1, 0, false, {}},
  };
  return state;
}

TEST(MonitorGeometry, OneRectPerLogicalMonitorWithACurrentMode) {
  struct Case {
    const char* what;
    DisplayState state;
    Rect first;
    double firstStreamScale;
    Rect second;
  };
  // At scale 1.5 the width is 1280 / 1.5 = 853.33, rounded to 853, while the stream scale stays
  // exactly 1.5. In a physical layout the stream scale is 1 even when the monitor's scale is 2.
  const Case cases[] = {
      {"physical layout: modes as they are",
       twoMonitors(LayoutMode::Physical, 2),
       {0, 0, 1280, 720},
       1,
       {1280, 0, 1024, 768}},
      {"logical layout: the mode over the scale",
       twoMonitors(LayoutMode::Logical, 2),
       {0, 0, 640, 360},
       2,
       {1280, 0, 1024, 768}},
      {"fractional scale rounds", twoMonitors(LayoutMode::Logical, 1.5), {0, 0, 853, 480}, 1.5, {1280, 0, 1024, 768}},
      {"a quarter turn swaps the sides",
       twoMonitors(LayoutMode::Physical, 1, 1),
       {0, 0, 1280, 720},
       1,
       {1280, 0, 768, 1024}},
      {"a flipped quarter turn too",
       twoMonitors(LayoutMode::Physical, 1, 7),
       {0, 0, 1280, 720},
       1,
       {1280, 0, 768, 1024}},
      {"half a turn keeps them", twoMonitors(LayoutMode::Physical, 1, 2), {0, 0, 1280, 720}, 1, {1280, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    const auto monitors = monitorGeometry(c.state);
    ASSERT_EQ(monitors.size(), 2u) << c.what;
    EXPECT_EQ(monitors[0].connector, "Meta-0") << c.what;
    EXPECT_EQ(monitors[0].frame.width, c.first.width) << c.what;
    EXPECT_EQ(monitors[0].frame.height, c.first.height) << c.what;
    EXPECT_EQ(monitors[0].streamScale, c.firstStreamScale) << c.what;
    EXPECT_EQ(monitors[1].connector, "Meta-1") << c.what;
    EXPECT_EQ(monitors[1].frame.x, c.second.x) << c.what;
    EXPECT_EQ(monitors[1].frame.width, c.second.width) << c.what;
    EXPECT_EQ(monitors[1].frame.height, c.second.height) << c.what;
  }
}

TEST(MonitorGeometry, MirroredMonitorsAreOneNamedByTheFirstAndBadScalesAreSkipped) {
  DisplayState state = twoMonitors(LayoutMode::Logical);
  // Meta-1 is listed first, so the mirrored pair takes its name and its width of 1024, not
  // Meta-0's 1280. The entries with scale 0 and NaN yield no monitor.
  state.logicalMonitors = {{0, 0, 1, 0, true, {"Meta-1", "Meta-0"}},
                           {10, 10, 0, 0, false, {"Meta-0"}},
                           {10, 10, std::nan(""), 0, false, {"Meta-0"}}};
  const auto monitors = monitorGeometry(state);
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].connector, "Meta-1");
  EXPECT_EQ(monitors[0].frame.width, 1024);
}

// The heights differ on purpose: left of x = 1280, points below y = 720 lie on neither monitor and
// must go to the nearer one.
const std::vector<MonitorGeometry> SIDE_BY_SIDE{
    {"Meta-0", {0, 0, 1280, 720}, 1},
    {"Meta-1", {1280, 0, 1024, 768}, 1},
};

TEST(StreamPoint, TheMonitorUnderThePointInItsOwnCoordinates) {
  struct Case {
    Point point;
    size_t monitor;
    double x, y;
  };
  // The right edge is exclusive, so a clamped x stops at the largest double below 1280.
  const double lastPixel = std::nextafter(1280.0, 0.0);
  // {1000, 740} is 20 below the first monitor but 280 left of the second, so the first wins and y
  // is clamped to its bottom edge.
  const Case cases[] = {
      {{100.5, 200.25}, 0, 100.5, 200.25},
      {{1280, 0}, 1, 0, 0},               // the left edge of the second monitor is its own
      {{1279.75, 719}, 0, 1279.75, 719},  // just left of it is the first's
      {{1500.5, 740}, 1, 220.5, 740},     // below the first, on the taller second
      {{-50, 100}, 0, 0, 100},            // left of everything: the first's edge
      {{5000, 5000}, 1, 1024, 768},       // beyond: the second's far corner (clamped below)
      {{1000, 740}, 0, 1000, 720},        // under the first, nearer it than the second
      {{std::numeric_limits<double>::infinity(), 3}, 0, lastPixel, 3},
  };
  for (const Case& c : cases) {
    const auto point = streamPointFor(c.point, SIDE_BY_SIDE);
    ASSERT_TRUE(point) << c.point.x << "," << c.point.y;
    EXPECT_EQ(point->monitor, c.monitor) << c.point.x << "," << c.point.y;
    // The tolerance lets the table write clamped results as whole edges such as 1024 or 720, while
    // the strict comparisons below still demand a point inside the frame.
    EXPECT_NEAR(point->x, c.x, 1e-9) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(point->y, c.y, 1e-9) << c.point.x << "," << c.point.y;
    EXPECT_LT(point->x, SIDE_BY_SIDE[point->monitor].frame.width);
    EXPECT_LT(point->y, SIDE_BY_SIDE[point->monitor].frame.height);
  }
  EXPECT_FALSE(streamPointFor({std::nan(""), 1}, SIDE_BY_SIDE));
  EXPECT_FALSE(streamPointFor({1, 1}, {}));
}

TEST(StreamPoint, ScaledMonitorsTakeStreamPixelsAndMapBack) {
  const std::vector<MonitorGeometry> scaled{{"Meta-0", {-640, 0, 640, 360}, 2}, {"Meta-1", {0, 0, 1024, 768}, 1}};
  // The point is taken relative to the monitor's corner, then scaled: (-320.25 + 640) * 2 = 639.5
  // and 100 * 2 = 200. The way back divides first: 639.5 / 2 - 640 = -320.25.
  const auto point = streamPointFor({-320.25, 100}, scaled);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->monitor, 0u);
  EXPECT_DOUBLE_EQ(point->x, 639.5);
  EXPECT_DOUBLE_EQ(point->y, 200);
  const Point back = layoutPointFor(*point, scaled[0]);
  EXPECT_DOUBLE_EQ(back.x, -320.25);
  EXPECT_DOUBLE_EQ(back.y, 100);
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::gnome
