/*
 * Checks the translation between PipeWire's format pods and what copying a frame needs: pixel
 * order, width and height. pixelOrderOf maps one format id, buildEnumFormat writes the offer of
 * acceptable formats, and readStreamFormat reads a fixed format or refuses it. Pods are built in a
 * buffer on the test's stack and the returned pointers lead into it, so the buffer must outlive
 * their use.
 */
#include "deskhand/platform/linux/gnome/pipewire_stream_params.h"

#include <gtest/gtest.h>
#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/iter.h>

#include <set>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

TEST(PixelOrderOf, ReadsEveryFourByteRgbOrderAndNothingElse) {
  struct Case {
    uint32_t format;
    std::optional<StreamPixelOrder> expected;
  };
  // An alpha byte sits where the padding would, so BGRA and BGRx share one order. Three-byte,
  // planar and ten-bit formats give nothing.
  const Case cases[] = {
      {SPA_VIDEO_FORMAT_BGRx, StreamPixelOrder::Bgrx},
      {SPA_VIDEO_FORMAT_BGRA, StreamPixelOrder::Bgrx},
      {SPA_VIDEO_FORMAT_RGBx, StreamPixelOrder::Rgbx},
      {SPA_VIDEO_FORMAT_RGBA, StreamPixelOrder::Rgbx},
      {SPA_VIDEO_FORMAT_xRGB, StreamPixelOrder::Xrgb},
      {SPA_VIDEO_FORMAT_ARGB, StreamPixelOrder::Xrgb},
      {SPA_VIDEO_FORMAT_xBGR, StreamPixelOrder::Xbgr},
      {SPA_VIDEO_FORMAT_ABGR, StreamPixelOrder::Xbgr},
      {SPA_VIDEO_FORMAT_RGB, std::nullopt},
      {SPA_VIDEO_FORMAT_I420, std::nullopt},
      {SPA_VIDEO_FORMAT_xRGB_210LE, std::nullopt},
      {SPA_VIDEO_FORMAT_UNKNOWN, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pixelOrderOf(c.format), c.expected) << c.format;
}

// The builder keeps a pointer to the bytes beside it, so use a PodSpace in place: a copy's builder
// would still write into the original's array.
struct PodSpace {
  uint8_t bytes[1024];
  spa_pod_builder builder{};
  PodSpace() { spa_pod_builder_init(&builder, bytes, sizeof(bytes)); }
};

TEST(BuildEnumFormat, OffersTheReadableOrdersWithoutModifiers) {
  PodSpace space;
  const spa_pod* format = buildEnumFormat(space.builder);
  ASSERT_NE(format, nullptr);
  const auto* object = reinterpret_cast<const spa_pod_object*>(format);
  // A modifier would invite DMA-BUF memory, which cannot be mapped here.
  EXPECT_EQ(spa_pod_object_find_prop(object, nullptr, SPA_FORMAT_VIDEO_modifier), nullptr);

  const spa_pod_prop* formats = spa_pod_object_find_prop(object, nullptr, SPA_FORMAT_VIDEO_format);
  ASSERT_NE(formats, nullptr);
  uint32_t count = 0;
  uint32_t choice = 0;
  const spa_pod* values = spa_pod_get_values(&formats->value, &count, &choice);
  // The meaning of the values depends on the choice type, so this must hold before the first one
  // is read as the default.
  ASSERT_EQ(choice, SPA_CHOICE_Enum);
  const auto* ids = static_cast<const uint32_t*>(SPA_POD_BODY_CONST(values));
  // The first value is the preferred one: the order that needs no conversion.
  EXPECT_EQ(ids[0], SPA_VIDEO_FORMAT_BGRx);
  // Skips the default at index 0 and collects the alternatives after it. The set drops duplicates,
  // so 8 counts distinct formats.
  std::set<uint32_t> offered(ids + 1, ids + count);
  EXPECT_EQ(offered.size(), 8u);
  for (uint32_t id : offered) EXPECT_TRUE(pixelOrderOf(id)) << id;
}

// Each property gets a single value, as in a settled format, not a choice. A frame rate of 0/1
// stands for a variable rate. The zeroed struct leaves the modifier flag unset, so no modifier is
// written.
const spa_pod* fixedFormat(spa_pod_builder& builder, spa_video_format format, uint32_t width, uint32_t height) {
  spa_video_info_raw raw{};
  raw.format = format;
  raw.size = SPA_RECTANGLE(width, height);
  raw.framerate = SPA_FRACTION(0, 1);
  return spa_format_video_raw_build(&builder, SPA_PARAM_Format, &raw);
}

TEST(ReadStreamFormat, TakesAKnownOrderWithItsSize) {
  PodSpace space;
  const std::optional<StreamFormat> format =
      readStreamFormat(fixedFormat(space.builder, SPA_VIDEO_FORMAT_RGBA, 1280, 720));
  ASSERT_TRUE(format);
  EXPECT_EQ(format->order, StreamPixelOrder::Rgbx);
  EXPECT_EQ(format->width, 1280);
  EXPECT_EQ(format->height, 720);
}

TEST(ReadStreamFormat, RefusesWhatCannotBeCopied) {
  {
    PodSpace space;
    EXPECT_FALSE(readStreamFormat(fixedFormat(space.builder, SPA_VIDEO_FORMAT_I420, 1280, 720)));
  }
  {
    // The order is readable here and in the next case, so the refusal comes from the size alone: a
    // zero width, then a height of 20000.
    PodSpace space;
    EXPECT_FALSE(readStreamFormat(fixedFormat(space.builder, SPA_VIDEO_FORMAT_BGRx, 0, 720)));
  }
  {
    PodSpace space;
    EXPECT_FALSE(readStreamFormat(fixedFormat(space.builder, SPA_VIDEO_FORMAT_BGRx, 1280, 20000)));
  }
  {
    // DMA-BUF memory, told by a modifier.
    PodSpace space;
    spa_video_info_raw raw{};
    raw.format = SPA_VIDEO_FORMAT_BGRx;
    raw.size = SPA_RECTANGLE(1280, 720);
    // The flag makes the builder write the modifier into the pod. Order and size are otherwise
    // acceptable, so the modifier alone causes the refusal.
    raw.flags = SPA_VIDEO_FLAG_MODIFIER;
    raw.modifier = 0x0100000000000001;
    EXPECT_FALSE(readStreamFormat(spa_format_video_raw_build(&space.builder, SPA_PARAM_Format, &raw)));
  }
  {
    PodSpace space;
    // An audio format has the same object type and param id as a video one, and only its media
    // type tells them apart.
    const auto* audio = static_cast<const spa_pod*>(
        spa_pod_builder_add_object(&space.builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_Format,  //
                                   SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_audio),    //
                                   SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw)));
    EXPECT_FALSE(readStreamFormat(audio));
  }
  // PipeWire reports a cleared format as a null param, so null has to read as no format.
  EXPECT_FALSE(readStreamFormat(nullptr));
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::gnome
