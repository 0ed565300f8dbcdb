// deskhand's macOS picture conversion (mac_picture.cpp) and capture settings
// (capture_settings.cpp) over recording fakes of the bitmap-context calls.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "deskhand/platform/macos/capture_settings.h"
#include "deskhand/platform/macos/cf_owned.h"
#include "deskhand/platform/macos/mac_picture.h"
#include "fake_world.h"

namespace deskhand::platform::mac {
namespace {

using Lines = std::vector<std::string>;

class MacPictureTest : public macos_fakes::FakeWorldTest {};

TEST_F(MacPictureTest, DrawsTheCaptureStretchedOverAnSrgbBgrxContextOfExactlyTheSize) {
  // A 2x1 image drawn at 5x3 has another shape, so a draw that kept the proportions would show a
  // different rectangle.
  const CFOwned<CGImageRef> captured(macos_fakes::createImage(2, 1));
  const auto picture = pictureOf(captured.get(), 5, 3);
  ASSERT_TRUE(picture);
  // The image took id 1 and the colour space id 2, hence context #3. A row is 5 pixels of 4 bytes,
  // 20 in all. 0x2006 is 32-bit little-endian order (0x2000) with the alpha byte skipped first
  // (6), which puts blue first in memory. Interpolation 3 is the high quality.
  EXPECT_EQ(log(), (Lines{"context #3 5x3 bits=8 row=20 info=0x2006 sRGB", "interpolation #3 3",
                          "draw #1 2x1 into (0,0,5,3) of #3", "release context #3"}));
  EXPECT_EQ(picture->width, 5);
  EXPECT_EQ(picture->height, 3);
  EXPECT_EQ(picture->layout, PixelLayout::Bgrx);
  // Must hold before the loop, which steps through the pixels by stride.
  ASSERT_EQ(picture->stride, 20);
  // What the context drew is the picture, row by row.
  for (int64_t row = 0; row < 3; ++row) {
    for (int64_t column = 0; column < 5; ++column) {
      // The fake's draw stores column and row in the first two bytes of each pixel, so a shifted
      // or flipped row would show here.
      const uint8_t* pixel = picture->pixels.get() + row * picture->stride + column * 4;
      EXPECT_EQ(pixel[0], column);
      EXPECT_EQ(pixel[1], row);
    }
  }
}

TEST_F(MacPictureTest, NoImageOrAnUndeliverableSizeAsksNothing) {
  const CFOwned<CGImageRef> captured(macos_fakes::createImage(4, 4));
  EXPECT_FALSE(pictureOf(nullptr, 4, 4));
  // Zero, negative and overlong sides, then 30000 by 30000: each side is far below 1 << 20, but
  // the product is 900 million pixels.
  for (const auto& [width, height] :
       std::vector<std::pair<int64_t, int64_t>>{{0, 4}, {4, 0}, {-1, 4}, {1 << 20, 1}, {1, 1 << 20}, {30000, 30000}}) {
    EXPECT_FALSE(pictureOf(captured.get(), width, height)) << width << " x " << height;
  }
  EXPECT_TRUE(log().empty());
}

TEST_F(MacPictureTest, ARefusedContextGivesNothingAndReleasesWhatWasMade) {
  const CFOwned<CGImageRef> captured(macos_fakes::createImage(4, 4));
  // Colour space creation is refused as well as the context; the image above is made by a helper
  // that ignores this switch.
  macos_fakes::world().refuseCreation = true;
  EXPECT_FALSE(pictureOf(captured.get(), 4, 4));
}

TEST(CaptureSettings, StretchedToTheRequestedSizeWithoutCursorAudioOrLetterbox) {
  CaptureRequest whole;
  whole.width = 1280;
  whole.height = 400;  // another shape than the display's
  CaptureRequest region = whole;
  // A 3:2 region against a 1280x400 output, so keeping the aspect ratio would not fill the
  // requested size.
  region.sourceRect = Rect{-100.5, 20, 300, 200};
  for (const CaptureRequest& request : {whole, region}) {
    const CaptureSettings settings = captureSettingsOf(request);
    EXPECT_EQ(settings.width, 1280u);
    EXPECT_EQ(settings.height, 400u);
    EXPECT_FALSE(settings.preservesAspectRatio);
    EXPECT_FALSE(settings.showsCursor);
    EXPECT_FALSE(settings.capturesAudio);
  }
  // Without a source rectangle in the request, the settings must leave theirs absent too.
  EXPECT_FALSE(captureSettingsOf(whole).sourceRect);
  const CGRect source = *captureSettingsOf(region).sourceRect;
  EXPECT_EQ(source.origin.x, -100.5);
  EXPECT_EQ(source.origin.y, 20);
  EXPECT_EQ(source.size.width, 300);
  EXPECT_EQ(source.size.height, 200);
}

}  // namespace
}  // namespace deskhand::platform::mac
