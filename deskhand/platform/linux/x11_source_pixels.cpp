#include "deskhand/platform/linux/x11_source_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// Coordinates beyond this are no X screen's (the protocol's are 16-bit).
constexpr double MAX_COORDINATE = 1 << 20;

// The rounded start of `size` pixels from `start`, kept within the display's span
// [displayStart, displayStart + displaySize) when they fit in it. Rounding alone would move a
// source that begins in the span's last half pixel past its end.
int64_t placeOnDisplay(double start, int64_t size, double displayStart, int64_t displaySize) {
  const int64_t rounded = std::llround(start);
  const int64_t first = std::llround(displayStart);
  const int64_t lastStart = first + displaySize - size;
  if (lastStart < first) return rounded;  // larger than the display: nothing to keep it within
  return std::clamp(rounded, first, lastStart);
}

}  // namespace

std::optional<PixelRect> sourcePixels(const CaptureRequest& request) {
  const Rect& frame = request.display.frame;
  const Rect source = request.sourceRect.value_or(
      Rect{0, 0, static_cast<double>(request.display.width), static_cast<double>(request.display.height)});
  const double x = frame.x + source.x;
  const double y = frame.y + source.y;
  for (double value : {x, y, source.width, source.height, frame.x, frame.y}) {
    if (!std::isfinite(value) || std::fabs(value) > MAX_COORDINATE) return std::nullopt;
  }
  if (!(source.width > 0) || !(source.height > 0) || request.width < 1 || request.height < 1) return std::nullopt;
  const bool sameSize = std::fabs(static_cast<double>(request.width) - source.width) < 1 &&
                        std::fabs(static_cast<double>(request.height) - source.height) < 1;
  if (sameSize) {
    return PixelRect{placeOnDisplay(x, request.width, frame.x, request.display.width),
                     placeOnDisplay(y, request.height, frame.y, request.display.height), request.width, request.height};
  }
  const auto left = static_cast<int64_t>(std::floor(x));
  const auto top = static_cast<int64_t>(std::floor(y));
  return PixelRect{left, top, static_cast<int64_t>(std::ceil(x + source.width)) - left,
                   static_cast<int64_t>(std::ceil(y + source.height)) - top};
}

}  // namespace deskhand::platform::linuxdesk::x11
