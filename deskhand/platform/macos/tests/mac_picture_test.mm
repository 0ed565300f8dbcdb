// The conversion of a captured CGImage into the core's BGRX picture: orientation, channel order,
// exact size, and the sizes and inputs it refuses.
#include <CoreGraphics/CoreGraphics.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "deskhand/platform/macos/cf_owned.h"
#include "deskhand/platform/macos/mac_picture.h"

namespace deskhand::platform::mac {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

// A CGImage of `width` x `height` pixels, given top row first.
CFOwned<CGImageRef> imageOf(const std::vector<Rgb>& pixels, size_t width, size_t height) {
  std::vector<uint8_t> bytes;
  for (const Rgb& pixel : pixels) bytes.insert(bytes.end(), {pixel.r, pixel.g, pixel.b, 255});
  CFOwned<CGColorSpaceRef> space(CGColorSpaceCreateWithName(kCGColorSpaceSRGB));
  CFOwned<CGContextRef> context(CGBitmapContextCreate(bytes.data(), width, height, 8, width * 4, space.get(),
                                                      static_cast<uint32_t>(kCGImageAlphaNoneSkipLast)));
  return CFOwned<CGImageRef>(context ? CGBitmapContextCreateImage(context.get()) : nullptr);
}

// The B, G, R bytes of the picture's pixel at column x, row y (row 0 on top).
Rgb pixelAt(const Image& picture, int64_t x, int64_t y) {
  const uint8_t* at = picture.pixels.get() + y * picture.stride + x * 4;
  return Rgb{at[2], at[1], at[0]};
}

void expectNear(const Rgb& actual, const Rgb& expected) {
  constexpr int TOLERANCE = 8;  // resampling may blend a little at the corners
  EXPECT_LE(std::abs(actual.r - expected.r), TOLERANCE);
  EXPECT_LE(std::abs(actual.g - expected.g), TOLERANCE);
  EXPECT_LE(std::abs(actual.b - expected.b), TOLERANCE);
}

constexpr Rgb RED{255, 0, 0};
constexpr Rgb BLUE{0, 0, 255};

TEST(MacPictureTest, KeepsTheTopRowFirstAndTheChannelsInPlace) {
  const auto captured = imageOf({RED, BLUE}, 1, 2);  // red above blue
  ASSERT_TRUE(captured);
  const auto picture = pictureOf(captured.get(), 1, 2);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->layout, PixelLayout::Bgrx);
  EXPECT_GE(picture->stride, 4);
  expectNear(pixelAt(*picture, 0, 0), RED);
  expectNear(pixelAt(*picture, 0, 1), BLUE);
}

TEST(MacPictureTest, StretchesToExactlyTheRequestedSize) {
  const auto captured = imageOf({RED, BLUE}, 2, 1);  // red left of blue
  ASSERT_TRUE(captured);
  const auto picture = pictureOf(captured.get(), 8, 3);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 8);
  EXPECT_EQ(picture->height, 3);
  expectNear(pixelAt(*picture, 0, 0), RED);
  expectNear(pixelAt(*picture, 7, 2), BLUE);
}

TEST(MacPictureTest, RefusesNoImageAndUndeliverableSizes) {
  const auto captured = imageOf({RED}, 1, 1);
  ASSERT_TRUE(captured);
  EXPECT_FALSE(pictureOf(nullptr, 4, 4));
  for (const auto& [width, height] : std::vector<std::pair<int64_t, int64_t>>{
           {0, 4}, {4, 0}, {-1, 4}, {4, -1}, {1 << 20, 1}, {1, 1 << 20}, {30000, 30000}}) {
    EXPECT_FALSE(pictureOf(captured.get(), width, height)) << width << " x " << height;
  }
}

}  // namespace
}  // namespace deskhand::platform::mac
