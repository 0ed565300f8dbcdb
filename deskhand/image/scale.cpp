#include "deskhand/image/scale.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

#include <memory>

#include "deskhand/image/limits.h"

namespace deskhand::image {
namespace {

// Three colour planes of one size in one buffer.
struct Planes {
  explicit Planes(int64_t width, int64_t height)
      : width(static_cast<int>(width)),
        height(static_cast<int>(height)),
        // make_unique_for_overwrite: every byte is written before it is read.
        bytes(std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(width * height * 3))) {}
  uint8_t* plane(int index) const { return bytes.get() + static_cast<size_t>(index) * width * height; }

  int width;
  int height;
  std::unique_ptr<uint8_t[]> bytes;
};

}  // namespace

std::optional<platform::Image> scaleImage(const platform::Image& source, int64_t width, int64_t height) {
  if (!isReadable(source) || width < 1 || height < 1 || width > MAX_OUTPUT_SIDE || height > MAX_OUTPUT_SIDE) {
    return std::nullopt;
  }
  if (source.width == width && source.height == height) return source;

  // NOTE: libyuv's packed-pixel scaler weighs neighbours by 7-bit fractions that sum to 127/128,
  // which darkens every picture by about 1%; its plane scaler is exact. So the channels are
  // scaled as planes. The channel order does not matter here and is kept as it came.
  const Planes to(width, height);
  {
    // Released before the output is allocated: the peak is what a screenshot costs in memory.
    const Planes from(source.width, source.height);
    libyuv::SplitARGBPlane(source.pixels.get(), static_cast<int>(source.stride), from.plane(0), from.width,
                           from.plane(1), from.width, from.plane(2), from.width, nullptr, 0, from.width, from.height);
    for (int channel = 0; channel < 3; ++channel) {
      libyuv::ScalePlane(from.plane(channel), from.width, from.width, from.height, to.plane(channel), to.width,
                         to.width, to.height, libyuv::kFilterBox);
    }
  }

  const int64_t stride = width * 4;
  std::shared_ptr<uint8_t[]> pixels = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(stride * height));
  libyuv::MergeARGBPlane(to.plane(0), to.width, to.plane(1), to.width, to.plane(2), to.width, nullptr, 0,
                         pixels.get(), static_cast<int>(stride), to.width, to.height);
  return platform::Image{width, height, stride, source.layout, std::shared_ptr<const uint8_t>(pixels, pixels.get())};
}

}  // namespace deskhand::image
