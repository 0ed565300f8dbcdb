#include "deskhand/platform/macos/capture_settings.h"

namespace deskhand::platform::mac {

CaptureSettings captureSettingsOf(const CaptureRequest& request) {
  CaptureSettings settings;
  settings.width = static_cast<size_t>(request.width);
  settings.height = static_cast<size_t>(request.height);
  if (request.sourceRect) {
    const Rect& source = *request.sourceRect;
    settings.sourceRect = CGRectMake(source.x, source.y, source.width, source.height);
  }
  return settings;
}

}  // namespace deskhand::platform::mac
