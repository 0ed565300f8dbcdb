// The image work shared by the backends: scaling, JPEG encoding, base64.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "deskhand/image/base64.h"
#include "deskhand/image/jpeg.h"
#include "deskhand/image/scale.h"
#include "screen_harness.h"

namespace deskhand {
namespace {

using platform::Image;
using platform::PixelLayout;

// A width x height picture, left half one colour and right half another, in `layout` order.
Image halves(int64_t width, int64_t height, std::array<uint8_t, 3> left, std::array<uint8_t, 3> right,
             PixelLayout layout = PixelLayout::Rgbx) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width * height * 4));
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) {
      const auto& c = x < width / 2 ? left : right;
      uint8_t* p = &bytes[static_cast<size_t>((y * width + x) * 4)];
      const bool bgr = layout == PixelLayout::Bgrx;
      p[0] = bgr ? c[2] : c[0];
      p[1] = c[1];
      p[2] = bgr ? c[0] : c[2];
      p[3] = 0;  // ignored
    }
  }
  return platform::makeImage(width, height, layout, std::move(bytes));
}

const uint8_t* pixel(const Image& image, int64_t x, int64_t y) { return image.pixels.get() + y * image.stride + x * 4; }

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(image::encodeBase64({reinterpret_cast<const uint8_t*>(plain.data()), plain.size()}), encoded);
  }
}

TEST(Base64, HighBitsUseThePlusAndSlashAlphabetAndNoLineBreaks) {
  EXPECT_EQ(image::encodeBase64(std::vector<uint8_t>{0xfb, 0xff, 0xbf}), "+/+/");
  std::vector<uint8_t> all(256 * 3);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
  const std::string text = image::encodeBase64(all);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(testing::decodeBase64(text), all);
}

TEST(ScaleImage, StretchesAKnownPatternAndKeepsTheLayout) {
  for (const PixelLayout layout : {PixelLayout::Rgbx, PixelLayout::Bgrx}) {
    const Image source = halves(400, 200, {255, 0, 0}, {0, 0, 255}, layout);
    const auto scaled = image::scaleImage(source, 100, 80);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width, 100);
    EXPECT_EQ(scaled->height, 80);
    EXPECT_EQ(scaled->layout, layout);
    const uint8_t* left = pixel(*scaled, 10, 40);
    const uint8_t* right = pixel(*scaled, 90, 40);
    EXPECT_EQ(left[layout == PixelLayout::Rgbx ? 0 : 2], 255);
    EXPECT_EQ(right[layout == PixelLayout::Rgbx ? 2 : 0], 255);
    EXPECT_EQ(left[1], 0);
  }
}

TEST(ScaleImage, ReductionAveragesWhatItCovers) {
  // A one-pixel checkerboard reduced 4x becomes an even grey, not black or white stripes.
  std::vector<uint8_t> bytes(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) bytes[(y * 64 + x) * 4 + c] = (x + y) % 2 ? 255 : 0;
  const auto scaled = image::scaleImage(platform::makeImage(64, 64, PixelLayout::Rgbx, bytes), 16, 16);
  ASSERT_TRUE(scaled);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_NEAR(pixel(*scaled, x, y)[0], 128, 2);
}

TEST(ScaleImage, SameSizeIsPassedThroughAndBadInputRefused) {
  const Image source = halves(8, 4, {1, 2, 3}, {4, 5, 6});
  const auto same = image::scaleImage(source, 8, 4);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->pixels.get(), source.pixels.get());

  EXPECT_FALSE(image::scaleImage(source, 0, 4));
  EXPECT_FALSE(image::scaleImage(source, 8, -1));
  EXPECT_FALSE(image::scaleImage(source, 16385, 4));
  Image shortRows = source;
  shortRows.stride = 31;
  EXPECT_FALSE(image::scaleImage(shortRows, 4, 4));
  EXPECT_FALSE(image::scaleImage(Image{}, 4, 4));
  Image hugeClaim = source;
  hugeClaim.height = 1 << 20;  // more rows than any buffer is allowed
  hugeClaim.stride = 1 << 12;
  EXPECT_FALSE(image::scaleImage(hugeClaim, 4, 4));
}

TEST(ScaleImage, UpscalesToo) {
  const auto scaled = image::scaleImage(halves(2, 2, {0, 200, 0}, {0, 200, 0}), 300, 7);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(pixel(*scaled, 299, 6)[1], 200);
}

TEST(Jpeg, QualityScaleFromTheCompressionFactor) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, int> cases[] = {{0.75, 75}, {1.0, 100}, {1.5, 100}, {0.8, 80},  {0.0, 1},
                                          {-0.05, 1}, {0.004, 1}, {0.026, 3},  {inf, 100}, {-inf, 1},
                                          {std::nan(""), 75}, {9.2e16, 100}};
  for (const auto& [factor, quality] : cases) EXPECT_EQ(image::jpegQualityForFactor(factor), quality) << factor;
}

TEST(Jpeg, DecodesBackToThePicture) {
  for (const PixelLayout layout : {PixelLayout::Rgbx, PixelLayout::Bgrx}) {
    const auto jpeg = image::encodeJpeg(halves(64, 32, {250, 10, 10}, {10, 10, 250}, layout), 0.9);
    ASSERT_TRUE(jpeg);
    ASSERT_GE(jpeg->size(), 4u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    const auto picture = testing::decodeJpeg(*jpeg);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 32);
    EXPECT_NEAR(picture->at(5, 16)[0], 250, 8);
    EXPECT_NEAR(picture->at(5, 16)[2], 10, 8);
    EXPECT_NEAR(picture->at(60, 16)[2], 250, 8);
  }
}

TEST(Jpeg, HonoursTheStrideAndRefusesUnreadablePictures) {
  // Rows padded to 40 bytes: the padding must not leak into the picture.
  std::vector<uint8_t> bytes(40 * 3, 0xEE);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) bytes[y * 40 + x * 4 + 1] = 0, bytes[y * 40 + x * 4] = 0, bytes[y * 40 + x * 4 + 2] = 0;
  Image padded = platform::makeImage(8, 3, PixelLayout::Rgbx, bytes);
  padded.stride = 40;
  const auto picture = testing::decodeJpeg(*image::encodeJpeg(padded, 1.0));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 8);
  EXPECT_LT(picture->at(7, 1)[0], 10);

  EXPECT_FALSE(image::encodeJpeg(Image{}, 0.75));
  Image shortRows = padded;
  shortRows.stride = 16;
  EXPECT_FALSE(image::encodeJpeg(shortRows, 0.75));
}

}  // namespace
}  // namespace deskhand
