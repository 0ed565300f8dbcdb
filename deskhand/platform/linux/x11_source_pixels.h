#pragma once
// Which root-window pixels a capture request reads: a pure rule, table-tested without a display.

#include <optional>

#include "deskhand/platform/linux/x11_capture_pixels.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::x11 {

// The root pixels `request` reads (its source rectangle, or the whole display). When the
// delivered size matches the source's (always on X, where a unit is a pixel, but for
// fractions), the source is read at its rounded origin and copied unscaled; the origin is kept
// so the pixels stay on the display, so a region starting in the last half pixel of a display
// reads that last pixel. Otherwise every pixel the source touches is read and resampled.
// Nothing for sources that are not finite, lie beyond any X screen, or are empty.
std::optional<PixelRect> sourcePixels(const CaptureRequest& request);

}  // namespace deskhand::platform::linuxdesk::x11
