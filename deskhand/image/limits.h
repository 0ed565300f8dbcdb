#pragma once
// Bounds on the pictures the image code accepts, so that no request and no backend can make it
// allocate without limit or overflow the libraries' int arithmetic.

#include <cstdint>

#include "deskhand/platform/screen.h"

namespace deskhand::image {

// Largest side of a picture the daemon produces (a request's width or height, a region).
inline constexpr int64_t MAX_OUTPUT_SIDE = 16384;
// Largest side of a captured picture accepted as input (an 8K display doubled fits).
inline constexpr int64_t MAX_INPUT_SIDE = 32768;
// Largest input buffer (stride x height); keeps every byte offset within the libraries' int.
inline constexpr int64_t MAX_INPUT_BYTES = int64_t{1} << 30;

// True when `image` is something the image code can read safely: positive sizes within the
// bounds, rows of at least 4 * width bytes, and pixels present.
inline bool isReadable(const platform::Image& image) {
  return image.pixels != nullptr && image.width >= 1 && image.height >= 1 && image.width <= MAX_INPUT_SIDE &&
         image.height <= MAX_INPUT_SIDE && image.stride >= image.width * 4 && image.stride <= MAX_INPUT_BYTES &&
         image.stride * image.height <= MAX_INPUT_BYTES;
}

}  // namespace deskhand::image
