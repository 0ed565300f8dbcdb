#pragma once
// Which pixels of an output's captured frame a capture request reads. An output's frame comes in
// buffer pixels, which differ from the layout's units when the output is scaled. Pure
// arithmetic, tested without a compositor.

#include <cstdint>
#include <optional>

#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::wayland {

struct PixelRect {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// The buffer pixels that hold `request`'s source (the whole display when it has none), cut to a
// frame of bufferWidth x bufferHeight covering the display's logical size. When the source
// covers as many pixels as the request delivers (always at scale 1 but for fractions), it is
// read at its rounded origin and that exact size, to be copied unscaled; otherwise every pixel
// it touches is read, to be resampled. Absent when nothing of the frame is covered or the
// values are not finite.
std::optional<PixelRect> framePixelsFor(const CaptureRequest& request, int64_t bufferWidth, int64_t bufferHeight);

}  // namespace deskhand::platform::linuxdesk::wayland
