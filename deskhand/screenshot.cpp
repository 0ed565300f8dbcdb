#include "deskhand/screenshot.h"

#include <algorithm>
#include <memory>

#include "deskhand/image/base64.h"
#include "deskhand/image/jpeg.h"
#include "deskhand/image/limits.h"
#include "deskhand/image/scale.h"
#include "deskhand/image/ycbcr.h"
#include "deskhand/screen_cache.h"

namespace deskhand {
namespace {

const platform::Display* findDisplay(const platform::ShareableContent& content, uint32_t displayID) {
  const auto found =
      std::find_if(content.displays.begin(), content.displays.end(),
                   [displayID](const platform::Display& display) { return display.displayID == displayID; });
  return found != content.displays.end() ? &*found : nullptr;
}

const platform::Display* firstDisplay(const platform::ShareableContent& content) {
  return content.displays.empty() ? nullptr : &content.displays.front();
}

bool isProducibleSide(int64_t side) { return side >= 1 && side <= image::MAX_OUTPUT_SIDE; }

}  // namespace

double compressionFactorFor(const Command& command) {
  if (!command.quality) return image::DEFAULT_COMPRESSION_FACTOR;
  return static_cast<double>(*command.quality) / QUALITY_DIVISOR;
}

std::vector<platform::RunningApplication> excludedApplicationsFor(const platform::ShareableContent& content,
                                                                  const std::optional<std::string>& excludeBundleId) {
  std::vector<platform::RunningApplication> excluded;
  if (!excludeBundleId) return excluded;
  std::copy_if(content.applications.begin(), content.applications.end(), std::back_inserter(excluded),
               [&](const platform::RunningApplication& app) { return app.bundleIdentifier == *excludeBundleId; });
  return excluded;
}

std::optional<platform::Image> captureImageSync(Context& context, platform::CaptureRequest request) {
  auto pending = std::make_shared<platform::PendingResult<platform::Image>>();
  context.platform.screen().captureImage(
      std::move(request), [pending](std::optional<platform::Image> image) { pending->complete(std::move(image)); });
  return awaitResult(context.platform, *pending, CAPTURE_DEADLINE_NANOS);
}

std::optional<std::string> jpegPayload(const image::YCbCr420& planes, double compressionFactor) {
  const auto jpeg = image::encodeJpeg(planes, compressionFactor);
  if (!jpeg) return std::nullopt;
  return image::encodeBase64(*jpeg);
}

void handleScreenshot(Context& context, const Command& command) {
  const double factor = compressionFactorFor(command);
  const int64_t width = command.width.value_or(DEFAULT_SCREENSHOT_WIDTH);
  const int64_t height = command.height.value_or(DEFAULT_SCREENSHOT_HEIGHT);
  // Refused before anything is asked of the platform: a huge size would exhaust memory.
  if (!isProducibleSide(width) || !isProducibleSide(height)) {
    context.out.respondError("screenshot size out of range");
    return;
  }

  platform::ShareableContentRef content = getShareableContent(context);
  if (!content) {
    context.out.respondError("SCShareableContent unavailable");
    return;
  }

  const platform::Display* display = nullptr;
  if (!command.displayId) {
    display = firstDisplay(*content);
  } else if (!(display = findDisplay(*content, *command.displayId))) {
    // The display may have been connected since the content was cached: ask again. An id that
    // is still unknown falls back to the first display.
    invalidateShareableCache(context);
    content = getShareableContent(context);
    if (content) {
      display = findDisplay(*content, *command.displayId);
      if (!display) display = firstDisplay(*content);
    }
  }
  if (!display) {
    context.out.respondError("display not found");
    return;
  }

  platform::CaptureRequest request;
  request.display = *display;
  request.excludedApplications = excludedApplicationsFor(*content, command.excludeBundleId);
  request.width = std::max<int64_t>(display->width, 1);
  request.height = std::max<int64_t>(display->height, 1);
  std::optional<platform::Image> picture = captureImageSync(context, std::move(request));
  if (!picture) {
    context.out.respondError("screenshot capture failed");
    return;
  }

  // The capture is converted once and freed before the scaled planes are allocated: the peak is
  // what a screenshot costs in memory. Scaling the planes, chroma at half size, leaves TurboJPEG
  // no colour conversion or subsampling of its own to do.
  std::optional<image::YCbCr420> planes = image::toYCbCr420(*picture);
  picture.reset();
  if (planes) planes = image::scaleYCbCr420(std::move(*planes), width, height);
  std::optional<std::string> payload = planes ? jpegPayload(*planes, factor) : std::nullopt;
  if (!payload) {
    context.out.respondError("screenshot encode failed");
    return;
  }
  context.out.respondOk(std::move(*payload));
}

}  // namespace deskhand
