#pragma once
// Resampling a picture to a new pixel size.

#include <cstdint>
#include <optional>

#include "deskhand/image/ycbcr.h"

namespace deskhand::image {

// Stretches `source` to exactly width x height pixels (the aspect ratio is not kept): luma to
// that size, chroma to half of it. Reductions of 2x or more average every source sample under
// each target sample; smaller reductions and enlargements interpolate bilinearly, which at those
// ratios still lets every source sample contribute. A source already of that size is returned as
// it is, unscaled. Absent when a target side lies outside 1..MAX_OUTPUT_SIDE.
std::optional<YCbCr420> scaleYCbCr420(YCbCr420 source, int64_t width, int64_t height);

}  // namespace deskhand::image
