#include "deskhand/image/ycbcr.h"

#include <libyuv/convert_from_argb.h>

#include <cstring>
#include <memory>

#include "deskhand/image/limits.h"

namespace deskhand::image {
namespace {

// Bytes left unset: every one is written before it is read. Xcode 15's libc++ lacks
// make_unique_for_overwrite; a plain new[] of bytes does the same.
std::unique_ptr<uint8_t[]> unsetBytes(size_t count) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<uint8_t[]>(count);
#else
  return std::unique_ptr<uint8_t[]>(new uint8_t[count]);
#endif
}

}  // namespace

YCbCr420::YCbCr420(int64_t width, int64_t height)
    : width_(static_cast<int>(width)),
      height_(static_cast<int>(height)),
      bytes_(unsetBytes(static_cast<size_t>(lumaStride()) * lumaRows() +
                        2 * static_cast<size_t>(chromaWidth()) * chromaHeight())) {}

void YCbCr420::padLuma() {
  if (width_ != lumaStride()) {
    for (int row = 0; row < height_; ++row) {
      uint8_t* samples = luma() + static_cast<size_t>(row) * lumaStride();
      samples[width_] = samples[width_ - 1];
    }
  }
  if (height_ != lumaRows()) {
    uint8_t* lastRow = luma() + static_cast<size_t>(height_ - 1) * lumaStride();
    std::memcpy(lastRow + lumaStride(), lastRow, static_cast<size_t>(lumaStride()));
  }
}

std::optional<YCbCr420> toYCbCr420(const platform::Image& image) {
  if (!isReadable(image)) return std::nullopt;
  YCbCr420 planes(image.width, image.height);
  // libyuv names packed layouts by the 32-bit word they form on a little-endian machine: bytes
  // B, G, R, X are its "ARGB", bytes R, G, B, X its "ABGR". The J conversions use JFIF's
  // full-range coefficients, so TurboJPEG can take the planes as they are.
  const auto convert = image.layout == platform::PixelLayout::Bgrx ? libyuv::ARGBToJ420 : libyuv::ABGRToJ420;
  const int status = convert(image.pixels.get(), static_cast<int>(image.stride), planes.luma(), planes.lumaStride(),
                             planes.blueDifference(), planes.chromaWidth(), planes.redDifference(),
                             planes.chromaWidth(), planes.width(), planes.height());
  if (status != 0) return std::nullopt;
  planes.padLuma();
  return planes;
}

}  // namespace deskhand::image
