// Which root pixels a capture reads, at the display's edges above all.
#include "deskhand/platform/linux/x11_source_pixels.h"

#include <gtest/gtest.h>

#include <optional>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

struct EdgeCase {
  const char* what;
  Rect frame;             // the display in the root
  Rect source;            // relative to the display, as the region action hands it over
  int64_t width, height;  // the delivered picture
  std::optional<PixelRect> read;
};

CaptureRequest requestFor(const EdgeCase& c) {
  CaptureRequest request;
  request.display.width = static_cast<int64_t>(c.frame.width);
  request.display.height = static_cast<int64_t>(c.frame.height);
  request.display.frame = c.frame;
  request.sourceRect = c.source;
  request.width = c.width;
  request.height = c.height;
  return request;
}

TEST(SourcePixels, StayOnTheDisplayAtItsRightAndBottomEdges) {
  const Rect screen{0, 0, 1280, 720};
  const Rect right{1280, 0, 800, 600};  // a second display to the right of the first
  const EdgeCase cases[] = {
      {"last half pixel at the right", screen, {1279.5, 10, 0.5, 1}, 1, 1, PixelRect{1279, 10, 1, 1}},
      {"last half pixel at the bottom", screen, {10, 719.5, 1, 0.5}, 1, 1, PixelRect{10, 719, 1, 1}},
      {"last half pixel of both", screen, {1279.5, 719.5, 0.5, 0.5}, 1, 1, PixelRect{1279, 719, 1, 1}},
      {"10.5 wide up to the edge", screen, {1269.5, 0, 10.5, 1}, 11, 1, PixelRect{1269, 0, 11, 1}},
      {"the last pixel exactly", screen, {1279, 0, 1, 1}, 1, 1, PixelRect{1279, 0, 1, 1}},
      {"inside, rounded half up", screen, {99.5, 0.4, 20, 20}, 20, 20, PixelRect{100, 0, 20, 20}},
      {"left edge", screen, {0, 0, 0.3, 1}, 1, 1, PixelRect{0, 0, 1, 1}},
      {"second display's last half pixel", right, {799.5, 599.5, 0.5, 0.5}, 1, 1, PixelRect{2079, 599, 1, 1}},
      {"first display's last half pixel", screen, {1279.5, 0, 0.5, 1}, 1, 1, PixelRect{1279, 0, 1, 1}},
      {"whole display", screen, {0, 0, 1280, 720}, 1280, 720, PixelRect{0, 0, 1280, 720}},
      {"scaled: every touched pixel", screen, {1.5, 2.25, 10, 10}, 5, 5, PixelRect{1, 2, 11, 11}},
      {"empty", screen, {10, 10, 0, 5}, 1, 5, std::nullopt},
      {"not finite", screen, {0.0 / 0.0, 0, 5, 5}, 5, 5, std::nullopt},
      {"beyond any X screen", screen, {3e6, 0, 5, 5}, 5, 5, std::nullopt},
  };
  for (const EdgeCase& c : cases) {
    const std::optional<PixelRect> read = sourcePixels(requestFor(c));
    ASSERT_EQ(read.has_value(), c.read.has_value()) << c.what;
    if (!read) continue;
    EXPECT_EQ(read->x, c.read->x) << c.what;
    EXPECT_EQ(read->y, c.read->y) << c.what;
    EXPECT_EQ(read->width, c.read->width) << c.what;
    EXPECT_EQ(read->height, c.read->height) << c.what;
  }
}

TEST(SourcePixels, WholeDisplayWithoutSourceRect) {
  CaptureRequest request;
  request.display.width = 640;
  request.display.height = 480;
  request.display.frame = Rect{-640, 0, 640, 480};
  request.width = 640;
  request.height = 480;
  const std::optional<PixelRect> read = sourcePixels(request);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->x, -640);
  EXPECT_EQ(read->width, 640);
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::x11
