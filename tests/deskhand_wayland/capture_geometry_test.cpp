/*
 * Checks the two steps from a capture request to a delivered picture. framePixelsFor turns the
 * requested source, given in layout units relative to the output, into a pixel rectangle of the
 * output's frame, or into nothing if no such rectangle exists. cropAndScale then cuts a rectangle
 * out of an image, sharing its memory when the size is unchanged and averaging into a new image
 * when it shrinks.
 */
#include "deskhand/platform/linux/wayland/capture_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "deskhand/image/crop_scale.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

// The display sits at x = 1920 on purpose: the expected rectangles still start from 0, so adding
// the output's layout position to the source would show up as a failure.
CaptureRequest requestFor(std::optional<Rect> source, int64_t width, int64_t height) {
  CaptureRequest request;
  request.display.width = 1280;
  request.display.height = 720;
  request.display.frame = Rect{1920, 0, 1280, 720};
  request.sourceRect = source;
  request.width = width;
  request.height = height;
  return request;
}

// A failed ASSERT_TRUE leaves only this helper, which keeps the empty optional from being
// dereferenced; the calling test goes on with its next rectangle.
void expectPixels(const std::optional<PixelRect>& got, PixelRect expected) {
  ASSERT_TRUE(got);
  EXPECT_EQ(got->x, expected.x);
  EXPECT_EQ(got->y, expected.y);
  EXPECT_EQ(got->width, expected.width);
  EXPECT_EQ(got->height, expected.height);
}

TEST(FramePixels, ReadsTheSourceOfTheOutputsFrame) {
  // The whole output.
  expectPixels(framePixelsFor(requestFor(std::nullopt, 1280, 720), 1280, 720), {0, 0, 1280, 720});
  // A region at scale 1: its rounded origin, the delivered size, copied unscaled.
  expectPixels(framePixelsFor(requestFor(Rect{100.4, 50.6, 300, 200}, 300, 200), 1280, 720), {100, 51, 300, 200});
  // A fraction of a unit wide (delivered as 1 pixel): every pixel it touches.
  expectPixels(framePixelsFor(requestFor(Rect{10.2, 10, 0.3, 5}, 1, 5), 1280, 720), {10, 10, 1, 5});
  // A scaled output (buffer at twice the layout's units): the pixels under the source, resampled.
  expectPixels(framePixelsFor(requestFor(Rect{100, 50, 300, 200}, 300, 200), 2560, 1440), {200, 100, 600, 400});
  expectPixels(framePixelsFor(requestFor(std::nullopt, 1280, 720), 2560, 1440), {0, 0, 2560, 1440});
  // Cut at the frame's edge.
  expectPixels(framePixelsFor(requestFor(Rect{1250, 710, 80, 20}, 80, 20), 1280, 720), {1250, 710, 30, 10});
}

// Four ways to get nothing: a source starting at 2000 on an output 1280 wide, a source of zero
// width although one pixel was asked for, a NaN origin, and a frame without width.
TEST(FramePixels, NothingForAnEmptyOrUnplaceableSource) {
  EXPECT_FALSE(framePixelsFor(requestFor(Rect{2000, 0, 10, 10}, 10, 10), 1280, 720));
  EXPECT_FALSE(framePixelsFor(requestFor(Rect{0, 0, 0, 10}, 1, 10), 1280, 720));
  EXPECT_FALSE(framePixelsFor(requestFor(Rect{std::nan(""), 0, 10, 10}, 10, 10), 1280, 720));
  EXPECT_FALSE(framePixelsFor(requestFor(std::nullopt, 1280, 720), 0, 720));
}

// The squares are 2 by 2 pixels, so each 4 by 4 block of an 8 by 8 board has eight pixels of 0 and
// eight of 255, averaging 127.5.
Image checkerboard(int64_t width, int64_t height) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width * height * 4));
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) {
      const uint8_t value = ((x / 2 + y / 2) % 2) ? 255 : 0;
      for (int c = 0; c < 4; ++c) bytes[static_cast<size_t>((y * width + x) * 4 + c)] = value;
    }
  }
  return makeImage(width, height, PixelLayout::Bgrx, std::move(bytes));
}

TEST(CropAndScale, SharesTheFrameWhenNothingIsScaled) {
  const Image frame = checkerboard(8, 8);
  const auto cut = image::cropAndScale(frame, 2, 4, 4, 2, 4, 2);
  ASSERT_TRUE(cut);
  // No pixels are copied: the cut points into the frame's own buffer, 4 rows down and 2 pixels of
  // 4 bytes in. It must keep the frame's stride, since its rows still lie that far apart.
  EXPECT_EQ(cut->pixels.get(), frame.pixels.get() + 4 * frame.stride + 2 * 4);
  EXPECT_EQ(cut->stride, frame.stride);
  EXPECT_EQ(cut->width, 4);
}

TEST(CropAndScale, AveragesWhenShrinking) {
  const auto half = image::cropAndScale(checkerboard(8, 8), 0, 0, 8, 8, 2, 2);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->width, 2);
  EXPECT_EQ(half->height, 2);
  // A scaled result has its own packed rows, 2 pixels of 4 bytes, which lets the loop below step
  // through all four pixels without a stride.
  EXPECT_EQ(half->stride, 8);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(half->pixels.get()[i * 4], 128, 2);
  // Columns 6 to 10 do not fit in a width of 8; the rectangle is refused, not trimmed. A target of
  // zero size is refused as well.
  EXPECT_FALSE(image::cropAndScale(checkerboard(8, 8), 6, 0, 4, 4, 4, 4));  // not inside
  EXPECT_FALSE(image::cropAndScale(checkerboard(8, 8), 0, 0, 4, 4, 0, 4));
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::wayland
