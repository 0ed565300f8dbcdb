#pragma once
// Window origins from the X server, for toolkits that measure boxes from their window (GTK 4):
// the application's managed windows (EWMH) whose title is the top-level element's name, at the
// position the server gives their top-left corner on the screen.

#include "uiprobe/platform/linux/box_mapping.h"
#include "uiprobe/platform/linux/ewmh_windows.h"

namespace uiprobe::platform::linuxdesk {

class X11WindowOrigins final : public WindowOriginSource {
 public:
  explicit X11WindowOrigins(X11Connection& x11) : x11_(x11), windows_(x11) {}

  std::optional<ScreenPoint> originOf(const WindowIdentity& window) override;
  bool showsWindowOf(int32_t pid) override;

 private:
  X11Connection& x11_;
  EwmhWindows windows_;
};

}  // namespace uiprobe::platform::linuxdesk
