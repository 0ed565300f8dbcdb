// The linux backend: X11 input through XTEST, the system clocks, and the X11 screen.
#include <memory>

#include "deskhand/platform/linux/system_clock.h"
#include "deskhand/platform/linux/termination_watcher.h"
#include "deskhand/platform/linux/x11_events.h"
#include "deskhand/platform/linux/x11_screen.h"
#include "deskhand/platform/platform.h"

namespace deskhand::platform {
namespace {

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform() : clock_(termination_), events_(termination_) {
    termination_.setHandler([this] { return events_.releaseAllForExit(); });
  }
  ~LinuxPlatform() override { termination_.setHandler(nullptr); }

  Events& events() override { return events_; }
  Clock& clock() override { return clock_; }
  Screen& screen() override { return screen_; }

 private:
  // First, so the termination signals are blocked before any other thread exists; last to go.
  x11::TerminationWatcher termination_;
  x11::SystemClock clock_;
  x11::X11Events events_;
  x11::X11Screen screen_;
};

}  // namespace

std::unique_ptr<Platform> makePlatform() { return std::make_unique<LinuxPlatform>(); }

}  // namespace deskhand::platform
