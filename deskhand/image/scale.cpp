#include "deskhand/image/scale.h"

#include <libyuv/scale_argb.h>

#include <memory>

#include "deskhand/image/limits.h"

namespace deskhand::image {

std::optional<platform::Image> scaleImage(const platform::Image& source, int64_t width, int64_t height) {
  if (!isReadable(source) || width < 1 || height < 1 || width > MAX_OUTPUT_SIDE || height > MAX_OUTPUT_SIDE) {
    return std::nullopt;
  }
  if (source.width == width && source.height == height) return source;

  const int64_t stride = width * 4;
  // make_unique_for_overwrite: every byte is written by the scaler, so zero-filling is waste.
  std::shared_ptr<uint8_t[]> buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(stride * height));
  // The four channels are filtered alike, so the ARGB routine serves either byte order.
  const int status = libyuv::ARGBScale(source.pixels.get(), static_cast<int>(source.stride),
                                       static_cast<int>(source.width), static_cast<int>(source.height),
                                       buffer.get(), static_cast<int>(stride), static_cast<int>(width),
                                       static_cast<int>(height), libyuv::kFilterBox);
  if (status != 0) return std::nullopt;
  return platform::Image{width, height, stride, source.layout,
                         std::shared_ptr<const uint8_t>(buffer, buffer.get())};
}

}  // namespace deskhand::image
