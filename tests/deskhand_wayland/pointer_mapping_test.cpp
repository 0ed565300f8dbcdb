/*
 * Checks the arithmetic that turns pointer input into Wayland units. layoutBox finds the rectangle
 * around all outputs, and absoluteMotion places a point in it as hundredths of a unit, together
 * with the box's size in the same hundredths as the extent. wheelStep is independent of both and
 * converts scrolled lines to wheel notches.
 */
#include "deskhand/platform/linux/wayland/pointer_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace deskhand::platform::linuxdesk::wayland {
namespace {

const std::vector<Rect> SIDE_BY_SIDE{{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};

// The third output has no size; counting it would stretch the box to 5000. With an output left of
// the origin the box runs from -1280 to 1920, again 3200 wide.
TEST(LayoutBox, SpansEveryOutputAndSkipsEmptyOnes) {
  const auto box = layoutBox({{0, 0, 1920, 1080}, {1920, 0, 1280, 720}, {5000, 5000, 0, 0}});
  ASSERT_TRUE(box);
  EXPECT_EQ(box->x, 0);
  EXPECT_EQ(box->width, 3200);
  EXPECT_EQ(box->height, 1080);
  const auto leftOfOrigin = layoutBox({{-1280, 200, 1280, 720}, {0, 0, 1920, 1080}});
  ASSERT_TRUE(leftOfOrigin);
  EXPECT_EQ(leftOfOrigin->x, -1280);
  EXPECT_EQ(leftOfOrigin->y, 0);
  EXPECT_EQ(leftOfOrigin->width, 3200);
  EXPECT_EQ(leftOfOrigin->height, 1080);
  EXPECT_FALSE(layoutBox({}));
  EXPECT_FALSE(layoutBox({{0, 0, 0, 100}}));
}

// Hundredths keep fractions in integers: 2020.5 becomes 202050 of 320000. Points outside, even at
// infinity, are clamped to the nearest edge, but NaN has no nearest edge and gives nothing, as
// does an empty box.
TEST(AbsoluteMotion, KeepsFractionsAndClampsToTheLayout) {
  const Rect box = *layoutBox(SIDE_BY_SIDE);
  struct Case {
    Point point;
    uint32_t x, y;
  };
  const Case cases[] = {
      {{2020.5, 110.25}, 202050, 11025},  // a fraction survives on the second output
      {{0, 0}, 0, 0},
      {{-40, -1e300}, 0, 0},          // left of and above the layout: its edge
      {{1e9, 5000}, 320000, 108000},  // beyond: the far edge
      {{0.004, 0.006}, 0, 1},         // hundredths, rounded
      {{std::numeric_limits<double>::infinity(), 3}, 320000, 300},
  };
  for (const Case& c : cases) {
    const auto motion = absoluteMotion(c.point, box);
    ASSERT_TRUE(motion) << c.point.x;
    EXPECT_EQ(motion->x, c.x) << c.point.x;
    EXPECT_EQ(motion->y, c.y) << c.point.y;
    EXPECT_EQ(motion->xExtent, 320000u);
    EXPECT_EQ(motion->yExtent, 108000u);
  }
  EXPECT_FALSE(absoluteMotion({std::nan(""), 1}, box));
  EXPECT_FALSE(absoluteMotion({1, 1}, Rect{0, 0, 0, 0}));
}

// The box's origin is subtracted first: -1279.5 lies 0.5 from the left edge, which is 50
// hundredths. Without that step it would clamp to 0.
TEST(AbsoluteMotion, IsRelativeToALayoutLeftOfTheOrigin) {
  const Rect box = *layoutBox({{-1280, 0, 1280, 720}, {0, 0, 1920, 1080}});
  const auto motion = absoluteMotion({-1279.5, 10}, box);
  ASSERT_TRUE(motion);
  EXPECT_EQ(motion->x, 50u);
  EXPECT_EQ(motion->xExtent, 320000u);
}

// Steps are bounded to 1000 notches either way. The smallest int32_t has no positive counterpart
// in that type, so negating it before bounding would overflow.
TEST(WheelStep, FlipsTheSignAndBoundsTheNotches) {
  struct Case {
    int32_t lines;
    int32_t discrete;
  };
  const Case cases[] = {{3, -3}, {-2, 2}, {0, 0}, {5000, -1000}, {std::numeric_limits<int32_t>::min(), 1000}};
  for (const Case& c : cases) {
    const WheelStep step = wheelStep(c.lines);
    EXPECT_EQ(step.discrete, c.discrete) << c.lines;
    EXPECT_EQ(step.value, c.discrete * AXIS_VALUE_PER_NOTCH) << c.lines;
  }
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::wayland
