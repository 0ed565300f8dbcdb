// The image work shared by the screen actions: colour planes, scaling, JPEG encoding, base64.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "deskhand/image/base64.h"
#include "deskhand/image/jpeg.h"
#include "deskhand/image/scale.h"
#include "deskhand/image/ycbcr.h"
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

// The full-range (JFIF) Y, Cb and Cr of an RGB colour, as a JPEG decoder reads them.
std::array<double, 3> jfifOf(std::array<uint8_t, 3> rgb) {
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  return {0.299 * r + 0.587 * g + 0.114 * b, 128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
          128 + 0.5 * r - 0.418688 * g - 0.081312 * b};
}

// Every sample of a plane, `width` x `height` of them, rows `stride` bytes apart.
std::vector<int> samplesOf(const uint8_t* plane, int width, int height, int stride) {
  std::vector<int> samples;
  for (int y = 0; y < height; ++y) samples.insert(samples.end(), plane + y * stride, plane + y * stride + width);
  return samples;
}
std::vector<int> lumaOf(const image::YCbCr420& planes) {
  return samplesOf(planes.luma(), planes.width(), planes.height(), planes.lumaStride());
}
std::vector<int> blueDifferenceOf(const image::YCbCr420& planes) {
  return samplesOf(planes.blueDifference(), planes.chromaWidth(), planes.chromaHeight(), planes.chromaWidth());
}
std::vector<int> redDifferenceOf(const image::YCbCr420& planes) {
  return samplesOf(planes.redDifference(), planes.chromaWidth(), planes.chromaHeight(), planes.chromaWidth());
}

std::optional<testing::Picture> encodedAndDecoded(const image::YCbCr420& planes) {
  const auto jpeg = image::encodeJpeg(planes, 0.9);
  return jpeg ? testing::decodeJpeg(*jpeg) : std::nullopt;
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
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

TEST(YCbCr420, EitherLayoutGivesTheJfifSamplesOfEachColour) {
  const std::array<uint8_t, 3> colours[] = {{255, 255, 255}, {128, 128, 128}, {0, 0, 0},
                                            {1, 1, 1},       {254, 254, 254}, {250, 10, 10},
                                            {10, 200, 10},   {10, 10, 250},   {30, 90, 200}};
  for (const PixelLayout layout : {PixelLayout::Rgbx, PixelLayout::Bgrx}) {
    for (const auto& colour : colours) {
      const auto planes = image::toYCbCr420(halves(6, 4, colour, colour, layout));
      ASSERT_TRUE(planes);
      const auto expected = jfifOf(colour);
      const std::string where = "layout " + std::to_string(int(layout)) + " colour " + std::to_string(colour[0]) + "," +
                                std::to_string(colour[1]) + "," + std::to_string(colour[2]);
      for (int sample : lumaOf(*planes)) EXPECT_NEAR(sample, expected[0], 1) << where;
      for (int sample : blueDifferenceOf(*planes)) EXPECT_NEAR(sample, expected[1], 1) << where;
      for (int sample : redDifferenceOf(*planes)) EXPECT_NEAR(sample, expected[2], 1) << where;
    }
  }
}

TEST(YCbCr420, OddSidesEncodeTheirLastColumnAndRow) {
  // Five columns: the third chroma column covers the last pixel column alone.
  const auto planes = image::toYCbCr420(halves(5, 3, {250, 10, 10}, {10, 10, 250}));
  ASSERT_TRUE(planes);
  EXPECT_EQ(planes->chromaWidth(), 3);
  EXPECT_EQ(planes->chromaHeight(), 2);
  EXPECT_NEAR(planes->blueDifference()[0], jfifOf({250, 10, 10})[1], 1);
  EXPECT_NEAR(planes->blueDifference()[3 + 2], jfifOf({10, 10, 250})[1], 1);

  // The encoder reads luma at even sides: the last row and column, not what lies beyond them.
  const auto picture = encodedAndDecoded(*planes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 5);
  EXPECT_EQ(picture->height, 3);
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(picture->at(0, 2)[channel], (std::array{250, 10, 10}[channel]), 12) << channel;
    EXPECT_NEAR(picture->at(4, 2)[channel], (std::array{10, 10, 250}[channel]), 12) << channel;
  }
}

TEST(YCbCr420, RefusesUnreadablePictures) {
  Image shortRows = halves(8, 4, {1, 2, 3}, {4, 5, 6});
  shortRows.stride = 31;
  Image hugeClaim = halves(8, 4, {1, 2, 3}, {4, 5, 6});
  hugeClaim.height = 1 << 20;  // more rows than any buffer is allowed
  hugeClaim.stride = 1 << 12;
  for (const Image& unreadable : {shortRows, hugeClaim, Image{}}) EXPECT_FALSE(image::toYCbCr420(unreadable));
}

TEST(ScaleYCbCr420, StretchesAKnownPatternAndKeepsItsColours) {
  for (const PixelLayout layout : {PixelLayout::Rgbx, PixelLayout::Bgrx}) {
    const auto scaled =
        image::scaleYCbCr420(*image::toYCbCr420(halves(400, 200, {250, 10, 10}, {10, 10, 250}, layout)), 100, 80);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), 100);
    EXPECT_EQ(scaled->height(), 80);
    EXPECT_EQ(scaled->chromaWidth(), 50);
    EXPECT_EQ(scaled->chromaHeight(), 40);
    const auto picture = encodedAndDecoded(*scaled);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(picture->height, 80);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(picture->at(10, 40)[channel], (std::array{250, 10, 10}[channel]), 8) << channel;
      EXPECT_NEAR(picture->at(90, 40)[channel], (std::array{10, 10, 250}[channel]), 8) << channel;
    }
  }
}

TEST(ScaleYCbCr420, ReductionAveragesWhatItCovers) {
  // A one-pixel checkerboard reduced 4x becomes an even grey, not black or white stripes.
  std::vector<uint8_t> bytes(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) bytes[(y * 64 + x) * 4 + c] = (x + y) % 2 ? 255 : 0;
  const auto scaled =
      image::scaleYCbCr420(*image::toYCbCr420(platform::makeImage(64, 64, PixelLayout::Rgbx, bytes)), 16, 16);
  ASSERT_TRUE(scaled);
  for (int sample : lumaOf(*scaled)) EXPECT_NEAR(sample, 128, 2);
}

TEST(ScaleYCbCr420, FlatPlanesKeepTheirExactValueAtEveryRatio) {
  // Weights that do not sum to one would shift every sample; a reduction under 2x interpolates
  // instead of averaging, so it is checked on its own.
  for (const uint8_t grey : {uint8_t{255}, uint8_t{200}, uint8_t{128}, uint8_t{3}}) {
    for (const auto& [width, height] : {std::pair{485, 273}, std::pair{160, 90}, std::pair{1001, 501}}) {
      const auto scaled = image::scaleYCbCr420(
          *image::toYCbCr420(halves(640, 360, {grey, grey, grey}, {grey, grey, grey})), width, height);
      ASSERT_TRUE(scaled);
      const auto luma = lumaOf(*scaled);
      const auto [low, high] = std::minmax_element(luma.begin(), luma.end());
      EXPECT_EQ(*low, grey) << int(grey) << " at " << width << "x" << height;
      EXPECT_EQ(*high, grey) << int(grey) << " at " << width << "x" << height;
      for (const auto& samples : {blueDifferenceOf(*scaled), redDifferenceOf(*scaled)}) {
        EXPECT_EQ(std::count(samples.begin(), samples.end(), 128), std::ssize(samples)) << width << "x" << height;
      }
    }
  }
}

TEST(ScaleYCbCr420, SameSizeIsPassedThroughAndBadSizesRefused) {
  auto source = image::toYCbCr420(halves(8, 4, {1, 2, 3}, {4, 5, 6}));
  const uint8_t* bytes = source->luma();
  const auto same = image::scaleYCbCr420(std::move(*source), 8, 4);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->luma(), bytes);

  for (const auto& [width, height] : {std::pair{0, 4}, {8, -1}, {16385, 4}, {4, 16385}}) {
    EXPECT_FALSE(image::scaleYCbCr420(*image::toYCbCr420(halves(8, 4, {1, 2, 3}, {4, 5, 6})), width, height))
        << width << "x" << height;
  }
}

TEST(ScaleYCbCr420, EnlargesToOddSizesThatStillEncode) {
  const auto scaled = image::scaleYCbCr420(*image::toYCbCr420(halves(2, 2, {0, 200, 0}, {0, 200, 0})), 301, 7);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->chromaWidth(), 151);
  EXPECT_EQ(scaled->chromaHeight(), 4);
  const auto picture = encodedAndDecoded(*scaled);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 301);
  EXPECT_EQ(picture->height, 7);
  EXPECT_NEAR(picture->at(300, 6)[1], 200, 6);
  EXPECT_NEAR(picture->at(300, 6)[0], 0, 6);
}

TEST(Jpeg, QualityScaleFromTheCompressionFactor) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, int> cases[] = {{0.75, 75}, {1.0, 100}, {1.5, 100},         {0.8, 80},
                                          {0.0, 1},   {-0.05, 1}, {0.004, 1},         {0.026, 3},
                                          {inf, 100}, {-inf, 1},  {std::nan(""), 75}, {9.2e16, 100}};
  for (const auto& [factor, quality] : cases) EXPECT_EQ(image::jpegQualityForFactor(factor), quality) << factor;
}

TEST(Jpeg, DecodesBackToThePictureAndHonoursTheStride) {
  // Rows padded to 40 bytes of a colour that must not leak into the picture.
  std::vector<uint8_t> bytes(40 * 3, 0xEE);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) bytes[y * 40 + x * 4 + 1] = 0, bytes[y * 40 + x * 4] = 0, bytes[y * 40 + x * 4 + 2] = 0;
  Image padded = platform::makeImage(8, 3, PixelLayout::Rgbx, bytes);
  padded.stride = 40;
  const auto jpeg = image::encodeJpeg(*image::toYCbCr420(padded), 1.0);
  ASSERT_TRUE(jpeg);
  ASSERT_GE(jpeg->size(), 4u);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  const auto picture = testing::decodeJpeg(*jpeg);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 8);
  EXPECT_EQ(picture->height, 3);
  EXPECT_LT(picture->at(7, 1)[0], 10);
}

}  // namespace
}  // namespace deskhand
