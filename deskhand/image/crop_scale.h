#pragma once
// Cutting a rectangle out of a captured picture and bringing it to an exact size, for backends
// whose platform captures more than was asked (a whole output for a region, a scaled output's
// buffer pixels for its layout size).

#include <cstdint>
#include <optional>

#include "deskhand/platform/screen.h"

namespace deskhand::image {

// The part of `source` at (x, y) of width x height, wholly inside it, stretched or shrunk to
// exactly outWidth x outHeight pixels (box filter when shrinking). When the sizes already match,
// no pixel is copied: the result shares the source's buffer. Absent when the rectangle is not
// inside the source or a side lies outside the accepted ranges.
std::optional<platform::Image> cropAndScale(const platform::Image& source, int64_t x, int64_t y, int64_t width,
                                            int64_t height, int64_t outWidth, int64_t outHeight);

}  // namespace deskhand::image
