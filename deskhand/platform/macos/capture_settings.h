#pragma once
// What one capture asks of the screen-capture service, decided in plain C++ so it can be checked
// without the service; mac_screen.mm copies every field onto an SCStreamConfiguration.

#include <CoreGraphics/CoreGraphics.h>

#include <cstddef>
#include <optional>

#include "deskhand/platform/screen.h"

namespace deskhand::platform::mac {

struct CaptureSettings {
  size_t width = 0;  // pixels of the image handed back
  size_t height = 0;
  std::optional<CGRect> sourceRect;  // regions only: relative to the display's top-left corner
  bool showsCursor = false;
  bool capturesAudio = false;
  // The framework keeps the source's shape by default and letterboxes a picture of another
  // shape; the capture contract is stretched to exactly width x height.
  bool preservesAspectRatio = false;
};

// The settings of `request`, whose size isDeliverableSize has accepted.
CaptureSettings captureSettingsOf(const CaptureRequest& request);

}  // namespace deskhand::platform::mac
