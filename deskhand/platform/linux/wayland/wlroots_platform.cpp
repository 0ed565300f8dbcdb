#include "deskhand/platform/linux/wayland/wlroots_platform.h"

#include "deskhand/platform/linux/system_clock.h"
#include "deskhand/platform/linux/termination_watcher.h"
#include "deskhand/platform/linux/wayland/wayland_events.h"
#include "deskhand/platform/linux/wayland/wayland_screen.h"
#include "deskhand/platform/linux/wayland/wayland_worker.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

class WlrootsPlatform final : public Platform {
 public:
  explicit WlrootsPlatform(std::unique_ptr<WaylandSession> session)
      : clock_(termination_), worker_(std::move(session)), events_(worker_, termination_), screen_(worker_) {
    termination_.setHandler([this] { events_.releaseAllForExit(); });
  }
  ~WlrootsPlatform() override { termination_.setHandler(nullptr); }

  Events& events() override { return events_; }
  Clock& clock() override { return clock_; }
  Screen& screen() override { return screen_; }

 private:
  // First, so the termination signals are blocked before any other thread exists; last to go.
  TerminationWatcher termination_;
  SystemClock clock_;
  WaylandWorker worker_;
  WaylandEvents events_;
  WaylandScreen screen_;
};

}  // namespace

std::unique_ptr<Platform> makeWlrootsPlatform(std::unique_ptr<WaylandSession> session) {
  return std::make_unique<WlrootsPlatform>(std::move(session));
}

}  // namespace deskhand::platform::linuxdesk::wayland
