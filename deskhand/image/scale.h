#pragma once
// Resampling a picture to a new pixel size.

#include <cstdint>
#include <optional>

#include "deskhand/platform/screen.h"

namespace deskhand::image {

// Stretches `source` to exactly width x height pixels (the aspect ratio is not kept), keeping its
// pixel layout. Reductions of 2x or more average every source pixel under each target pixel;
// smaller reductions and enlargements interpolate bilinearly, which at those ratios still lets
// every source pixel contribute. A source already of that size is returned as it is, unscaled.
// Absent when the source is not readable or a target side lies outside 1..MAX_OUTPUT_SIDE.
std::optional<platform::Image> scaleImage(const platform::Image& source, int64_t width, int64_t height);

}  // namespace deskhand::image
