#include "deskhand/screenshot_region.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "deskhand/image/limits.h"
#include "deskhand/image/ycbcr.h"
#include "deskhand/screen_cache.h"
#include "deskhand/screenshot.h"

namespace deskhand {
namespace {

struct Region {
  double x = 0;
  double y = 0;
  double width = 0;  // may be negative: counted by magnitude, the origin staying where given
  double height = 0;
};

// Left and top edges belong to a frame, right and bottom edges do not.
bool frameContains(const platform::Rect& frame, double x, double y) {
  const double minX = std::fmin(frame.x, frame.x + frame.width);
  const double minY = std::fmin(frame.y, frame.y + frame.height);
  const double maxX = std::fmax(frame.x, frame.x + frame.width);
  const double maxY = std::fmax(frame.y, frame.y + frame.height);
  return x >= minX && x < maxX && y >= minY && y < maxY;
}

// The first display whose frame holds the region's centre, else the first display.
const platform::Display* displayForRegion(const platform::ShareableContent& content, const Region& region) {
  if (content.displays.empty()) return nullptr;
  const double centreX = region.x + region.width / 2;
  const double centreY = region.y + region.height / 2;
  for (const platform::Display& display : content.displays) {
    if (frameContains(display.frame, centreX, centreY)) return &display;
  }
  return &content.displays.front();
}

// The part of the region that lies on `display`, relative to its top-left corner; absent when
// nothing of it does (or, for non-finite input, when it cannot be placed at all).
std::optional<platform::Rect> sourceRectOn(const platform::Display& display, const Region& region) {
  // Not a place at all (the wire cannot carry it, a Command can).
  if (std::isnan(region.x) || std::isnan(region.y)) return std::nullopt;
  // A region starting before the display's left or top edge starts at that edge instead.
  const double rx = std::fmax(region.x - display.frame.x, 0.0);
  const double ry = std::fmax(region.y - display.frame.y, 0.0);
  const double regionWidth = std::fabs(region.width);
  const double regionHeight = std::fabs(region.height);
  const double roomRight = static_cast<double>(display.width) - rx;
  const double roomBelow = static_cast<double>(display.height) - ry;
  const double w = roomRight < regionWidth ? roomRight : regionWidth;
  const double h = roomBelow < regionHeight ? roomBelow : regionHeight;
  // A NaN size fails the tests below; an infinite one is cut at the display's edge like any
  // other, and an origin at +infinity leaves no room.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  return platform::Rect{rx, ry, w, h};
}

// A captured size in whole pixels: halves away from zero, at least 1; absent beyond the largest
// picture the daemon makes (refused rather than allocated).
std::optional<int64_t> pixelsFor(double units) {
  const double rounded = std::round(units);
  if (!(rounded <= static_cast<double>(image::MAX_OUTPUT_SIDE))) return std::nullopt;
  return std::max<int64_t>(static_cast<int64_t>(rounded), 1);
}

}  // namespace

void handleScreenshotRegion(Context& context, const Command& command) {
  if (!command.regionX || !command.regionY || !command.regionW || !command.regionH) {
    context.out.respondError("screenshot_region requires regionX/Y/W/H");
    return;
  }
  const Region region{*command.regionX, *command.regionY, *command.regionW, *command.regionH};
  const double factor = compressionFactorFor(command);

  const platform::ShareableContentRef content = getShareableContent(context);
  if (!content) {
    context.out.respondError("SCShareableContent unavailable");
    return;
  }
  const platform::Display* display = displayForRegion(*content, region);
  if (!display) {
    context.out.respondError("region display not found");
    return;
  }
  const std::optional<platform::Rect> source = sourceRectOn(*display, region);
  const std::optional<int64_t> pixelWidth = source ? pixelsFor(source->width) : std::nullopt;
  const std::optional<int64_t> pixelHeight = source ? pixelsFor(source->height) : std::nullopt;
  if (!pixelWidth || !pixelHeight) {
    context.out.respondError("region outside display bounds");
    return;
  }

  platform::CaptureRequest request;
  request.display = *display;
  request.excludedApplications = excludedApplicationsFor(*content, command.excludeBundleId);
  request.width = *pixelWidth;
  request.height = *pixelHeight;
  request.sourceRect = source;
  const std::optional<platform::Image> captured = captureImageSync(context, std::move(request));
  if (!captured) {
    context.out.respondError("region capture failed");
    return;
  }
  const std::optional<image::YCbCr420> planes = image::toYCbCr420(*captured);
  std::optional<std::string> payload = planes ? jpegPayload(*planes, factor) : std::nullopt;
  if (!payload) {
    context.out.respondError("region encode failed");
    return;
  }
  context.out.respondOk(std::move(*payload));
}

}  // namespace deskhand
