#include "deskhand/platform/linux/gnome/pipewire_stream_params.h"

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/buffers.h>
#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>

namespace deskhand::platform::linuxdesk::gnome {

namespace {

// The largest picture a stream may offer; bigger sizes than any monitor's are refused.
constexpr uint32_t MAX_SIDE = 16384;
constexpr uint32_t MAX_FRAME_RATE = 1000;

}  // namespace

std::optional<StreamPixelOrder> pixelOrderOf(uint32_t spaVideoFormat) {
  switch (spaVideoFormat) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA: return StreamPixelOrder::Bgrx;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA: return StreamPixelOrder::Rgbx;
    case SPA_VIDEO_FORMAT_xRGB:
    case SPA_VIDEO_FORMAT_ARGB: return StreamPixelOrder::Xrgb;
    case SPA_VIDEO_FORMAT_xBGR:
    case SPA_VIDEO_FORMAT_ABGR: return StreamPixelOrder::Xbgr;
    default: return std::nullopt;
  }
}

const spa_pod* buildEnumFormat(spa_pod_builder& builder) {
  const spa_rectangle defaultSize{1920, 1080};
  const spa_rectangle minSize{1, 1};
  const spa_rectangle maxSize{MAX_SIDE, MAX_SIDE};
  // Frame rate 0/1 is how a damage-driven stream says "only when something changes".
  const spa_fraction defaultRate{0, 1};
  const spa_fraction minRate{0, 1};
  const spa_fraction maxRate{MAX_FRAME_RATE, 1};
  // The first entry of the choice is the preferred one: mutter's native order needs no conversion.
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,      //
      SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),      //
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),  //
      SPA_FORMAT_VIDEO_format,                                     //
      SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB, SPA_VIDEO_FORMAT_ARGB,
                             SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
}

const spa_pod* buildBuffers(spa_pod_builder& builder) {
  const int mappable = (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr);
  return static_cast<const spa_pod*>(
      spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,  //
                                 SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(mappable)));
}

const spa_pod* buildHeaderMeta(spa_pod_builder& builder) {
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,  //
                                                                SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),     //
                                                                SPA_PARAM_META_size,
                                                                SPA_POD_Int(sizeof(spa_meta_header))));
}

const spa_pod* buildCropMeta(spa_pod_builder& builder) {
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,  //
                                                                SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),  //
                                                                SPA_PARAM_META_size,
                                                                SPA_POD_Int(sizeof(spa_meta_region))));
}

std::optional<StreamFormat> readStreamFormat(const spa_pod* format) {
  if (format == nullptr) return std::nullopt;
  uint32_t mediaType = 0;
  uint32_t mediaSubtype = 0;
  if (spa_format_parse(format, &mediaType, &mediaSubtype) < 0) return std::nullopt;
  if (mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw) return std::nullopt;
  spa_video_info_raw raw{};
  if (spa_format_video_raw_parse(format, &raw) < 0) return std::nullopt;
  // A modifier means DMA-BUF memory, which this consumer neither offered nor can map.
  if ((raw.flags & SPA_VIDEO_FLAG_MODIFIER) != 0) return std::nullopt;
  const std::optional<StreamPixelOrder> order = pixelOrderOf(raw.format);
  if (!order || raw.size.width == 0 || raw.size.height == 0) return std::nullopt;
  if (raw.size.width > MAX_SIDE || raw.size.height > MAX_SIDE) return std::nullopt;
  return StreamFormat{*order, raw.size.width, raw.size.height};
}

}  // namespace deskhand::platform::linuxdesk::gnome
