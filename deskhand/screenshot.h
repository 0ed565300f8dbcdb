#pragma once
// The `screenshot` action, and what the region screenshot shares with it: the compression
// factor of `quality`, the excluded-applications rule, the bounded capture and the payload.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deskhand/daemon.h"
#include "deskhand/image/ycbcr.h"
#include "deskhand/platform/screen.h"

namespace deskhand {

inline constexpr int64_t DEFAULT_SCREENSHOT_WIDTH = 1456;
inline constexpr int64_t DEFAULT_SCREENSHOT_HEIGHT = 819;
inline constexpr double QUALITY_DIVISOR = 100.0;
// How long a capture may take before it counts as failed (monotonic clock).
inline constexpr uint64_t CAPTURE_DEADLINE_NANOS = 4'000'000'000;

// Captures one display, left out `excludeBundleId`'s windows, stretched to `width` x `height`
// (1456 x 819 by default), as base64 JPEG.
void handleScreenshot(Context& context, const Command& command);

// `quality` / 100, unbounded; 0.75 without `quality`. The encoder bounds it.
double compressionFactorFor(const Command& command);

// Every application of `content` whose bundle identifier is exactly `excludeBundleId`, in list
// order; none without `excludeBundleId`.
std::vector<platform::RunningApplication> excludedApplicationsFor(const platform::ShareableContent& content,
                                                                  const std::optional<std::string>& excludeBundleId);

// Asks the platform for one capture and waits up to CAPTURE_DEADLINE_NANOS for it; nothing on
// failure or when the answer is late.
std::optional<platform::Image> captureImageSync(Context& context, platform::CaptureRequest request);

// The response payload: the picture as one JPEG file in base64; absent when encoding fails.
std::optional<std::string> jpegPayload(const image::YCbCr420& planes, double compressionFactor);

}  // namespace deskhand
