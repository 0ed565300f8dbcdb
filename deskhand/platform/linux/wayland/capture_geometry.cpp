#include "deskhand/platform/linux/wayland/capture_geometry.h"

#include <algorithm>
#include <cmath>

namespace deskhand::platform::linuxdesk::wayland {

std::optional<PixelRect> framePixelsFor(const CaptureRequest& request, int64_t bufferWidth, int64_t bufferHeight) {
  const double logicalWidth = static_cast<double>(request.display.width);
  const double logicalHeight = static_cast<double>(request.display.height);
  if (!(logicalWidth > 0) || !(logicalHeight > 0) || bufferWidth <= 0 || bufferHeight <= 0) return std::nullopt;
  const Rect source = request.sourceRect.value_or(Rect{0, 0, logicalWidth, logicalHeight});
  const double scaleX = static_cast<double>(bufferWidth) / logicalWidth;
  const double scaleY = static_cast<double>(bufferHeight) / logicalHeight;
  const double x = source.x * scaleX;
  const double y = source.y * scaleY;
  const double width = source.width * scaleX;
  const double height = source.height * scaleY;
  for (double value : {x, y, width, height}) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  if (!(width > 0) || !(height > 0)) return std::nullopt;

  PixelRect pixels;
  const bool sameSize = std::fabs(static_cast<double>(request.width) - width) < 1 &&
                        std::fabs(static_cast<double>(request.height) - height) < 1;
  if (sameSize) {
    pixels = PixelRect{std::llround(x), std::llround(y), request.width, request.height};
  } else {
    const auto left = static_cast<int64_t>(std::floor(x));
    const auto top = static_cast<int64_t>(std::floor(y));
    pixels = PixelRect{left, top, static_cast<int64_t>(std::ceil(x + width)) - left,
                       static_cast<int64_t>(std::ceil(y + height)) - top};
  }
  // Cut to the frame.
  const int64_t right = std::min(pixels.x + pixels.width, bufferWidth);
  const int64_t bottom = std::min(pixels.y + pixels.height, bufferHeight);
  pixels.x = std::clamp<int64_t>(pixels.x, 0, bufferWidth);
  pixels.y = std::clamp<int64_t>(pixels.y, 0, bufferHeight);
  pixels.width = right - pixels.x;
  pixels.height = bottom - pixels.y;
  if (pixels.width <= 0 || pixels.height <= 0) return std::nullopt;
  return pixels;
}

}  // namespace deskhand::platform::linuxdesk::wayland
