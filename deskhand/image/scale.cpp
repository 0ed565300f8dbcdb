#include "deskhand/image/scale.h"

#include <libyuv/scale.h>

#include <utility>

#include "deskhand/image/limits.h"

namespace deskhand::image {

std::optional<YCbCr420> scaleYCbCr420(YCbCr420 source, int64_t width, int64_t height) {
  if (width < 1 || height < 1 || width > MAX_OUTPUT_SIDE || height > MAX_OUTPUT_SIDE) return std::nullopt;
  if (source.width() == width && source.height() == height) return source;

  // NOTE: libyuv's plane scaler is exact (a flat plane keeps its value), unlike its packed-pixel
  // scaler, whose 7-bit weights sum to 127/128 and darken every picture by about 1%.
  YCbCr420 target(width, height);
  libyuv::ScalePlane(source.luma(), source.lumaStride(), source.width(), source.height(), target.luma(),
                     target.lumaStride(), target.width(), target.height(), libyuv::kFilterBox);
  target.padLuma();
  for (const auto& [from, to] : {std::pair{source.blueDifference(), target.blueDifference()},
                                 std::pair{source.redDifference(), target.redDifference()}}) {
    libyuv::ScalePlane(from, source.chromaWidth(), source.chromaWidth(), source.chromaHeight(), to,
                       target.chromaWidth(), target.chromaWidth(), target.chromaHeight(), libyuv::kFilterBox);
  }
  return target;
}

}  // namespace deskhand::image
