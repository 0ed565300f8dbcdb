// The macos backend: CoreGraphics events, the system clocks, and the ScreenCaptureKit screen.
#include <memory>

#include "deskhand/platform/macos/mac_clock.h"
#include "deskhand/platform/macos/mac_events.h"
#include "deskhand/platform/macos/mac_screen.h"
#include "deskhand/platform/platform.h"

namespace deskhand::platform {
namespace {

class MacPlatform final : public Platform {
 public:
  Events& events() override { return events_; }
  Clock& clock() override { return clock_; }
  Screen& screen() override { return screen_; }

 private:
  mac::MacClock clock_;
  mac::MacEvents events_;
  mac::MacScreen screen_;
};

}  // namespace

std::unique_ptr<Platform> makePlatform() {
  @autoreleasepool {
    return std::make_unique<MacPlatform>();
  }
}

}  // namespace deskhand::platform
