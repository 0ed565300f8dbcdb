#include "deskhand/image/crop_scale.h"

#include <libyuv/scale_argb.h>

#include <vector>

#include "deskhand/image/limits.h"

namespace deskhand::image {

std::optional<platform::Image> cropAndScale(const platform::Image& source, int64_t x, int64_t y, int64_t width,
                                            int64_t height, int64_t outWidth, int64_t outHeight) {
  if (!isReadable(source) || x < 0 || y < 0 || width < 1 || height < 1 || x + width > source.width ||
      y + height > source.height || outWidth < 1 || outHeight < 1 || outWidth > MAX_INPUT_SIDE ||
      outHeight > MAX_INPUT_SIDE) {
    return std::nullopt;
  }
  const uint8_t* corner = source.pixels.get() + y * source.stride + x * 4;
  if (width == outWidth && height == outHeight) {
    return platform::Image{width, height, source.stride, source.layout,
                           std::shared_ptr<const uint8_t>(source.pixels, corner)};
  }
  std::vector<uint8_t> scaled(static_cast<size_t>(outWidth * outHeight * 4));
  // NOTE: libyuv's ARGB is B, G, R, A in memory; every channel is treated alike, so RGBX scales
  // as well as BGRX.
  const int status = libyuv::ARGBScale(corner, static_cast<int>(source.stride), static_cast<int>(width),
                                       static_cast<int>(height), scaled.data(), static_cast<int>(outWidth * 4),
                                       static_cast<int>(outWidth), static_cast<int>(outHeight), libyuv::kFilterBox);
  if (status != 0) return std::nullopt;
  return platform::makeImage(outWidth, outHeight, source.layout, std::move(scaled));
}

}  // namespace deskhand::image
