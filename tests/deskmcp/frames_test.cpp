// Fitting displays into the image profiles, and the pixel to screen point mapping.
#include <gtest/gtest.h>

#include "deskmcp/frames.h"

namespace deskmcp {
namespace {

TEST(FitToProfile, KeepsTheAspectWithinBothLimits) {
  struct Case {
    double width, height;
    Profile profile;
    int expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {1920, 1080, STANDARD_PROFILE, 1456, 819},  // 16:9: the tiles bind before the long edge
      {1600, 1200, STANDARD_PROFILE, 1269, 952},  // 4:3
      {2560, 1600, STANDARD_PROFILE, 1389, 868},  // 16:10
      {1440, 900, STANDARD_PROFILE, 1389, 868},   // 16:10, smaller
      {800, 600, STANDARD_PROFILE, 800, 600},     // fits: never upscaled
      {1080, 1920, STANDARD_PROFILE, 819, 1456},  // portrait
      {1920, 1080, HIGH_PROFILE, 1920, 1080},     // high: fits whole
      {3840, 2160, HIGH_PROFILE, 2576, 1449},     // high: long edge binds
      {0.5, 0.5, STANDARD_PROFILE, 1, 1},
  };
  for (const Case& c : cases) {
    const ImageSize size = fitToProfile(c.width, c.height, c.profile);
    EXPECT_EQ(size.width, c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.expectedHeight) << c.width << "x" << c.height;
    const int tiles = ((size.width + 27) / 28) * ((size.height + 27) / 28);
    EXPECT_LE(tiles, c.profile.maxTiles);
    EXPECT_LE(std::max(size.width, size.height), c.profile.maxLongEdge);
  }
}

TEST(Frame, PixelsMapThroughOriginAndScale) {
  // A 16:10 display left of and above the main one.
  Frame frame;
  frame.originX = -2560;
  frame.originY = -1600;
  frame.widthPoints = 2560;
  frame.heightPoints = 1600;
  frame.image = fitToProfile(2560, 1600, STANDARD_PROFILE);  // 1389x868
  const auto centre = frame.toScreen(694.5, 434);
  ASSERT_TRUE(centre);
  EXPECT_DOUBLE_EQ(centre->x, -1280);
  EXPECT_DOUBLE_EQ(centre->y, -800);
  const auto corner = frame.toScreen(0, 0);
  EXPECT_DOUBLE_EQ(corner->x, -2560);
  EXPECT_DOUBLE_EQ(corner->y, -1600);
  const ScreenPoint back = frame.toFrame({-1280, -800});
  EXPECT_DOUBLE_EQ(back.x, 694.5);
  EXPECT_DOUBLE_EQ(back.y, 434);
  EXPECT_FALSE(frame.toScreen(-1, 5));
  EXPECT_FALSE(frame.toScreen(5, 869));
}

TEST(FrameStore, MintsIdsAndKeepsTheNewest) {
  FrameStore store;
  EXPECT_EQ(store.latest(), nullptr);
  EXPECT_EQ(store.mint(Frame{}).id, "f1");
  EXPECT_EQ(store.mint(Frame{}).id, "f2");
  EXPECT_EQ(store.latest()->id, "f2");
  EXPECT_NE(store.find("f1"), nullptr);
  for (size_t i = 0; i < FrameStore::KEPT; ++i) store.mint(Frame{});
  EXPECT_EQ(store.find("f1"), nullptr);
}

}  // namespace
}  // namespace deskmcp
