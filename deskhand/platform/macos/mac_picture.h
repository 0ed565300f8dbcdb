#pragma once
// Turns a captured CGImage into the core's picture: exactly the requested size, BGRX bytes
// (the window server's own order, so a capture of the right size is a plain copy), sRGB.

#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>
#include <optional>

#include "deskhand/platform/screen.h"

namespace deskhand::platform::mac {

// True for sizes the image code accepts as input; larger ones are not asked of the platform.
bool isDeliverableSize(int64_t width, int64_t height);

// `image` drawn over the whole width x height picture (stretched when its size differs);
// nothing for a null image, a size isDeliverableSize refuses, or memory that cannot be had.
std::optional<Image> pictureOf(CGImageRef image, int64_t width, int64_t height);

}  // namespace deskhand::platform::mac
