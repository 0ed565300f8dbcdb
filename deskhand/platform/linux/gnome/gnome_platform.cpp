#include "deskhand/platform/linux/gnome/gnome_platform.h"

#include "deskhand/platform/linux/gnome/gnome_events.h"
#include "deskhand/platform/linux/gnome/gnome_screen.h"
#include "deskhand/platform/linux/gnome/gnome_worker.h"
#include "deskhand/platform/linux/system_clock.h"
#include "deskhand/platform/linux/termination_watcher.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

class GnomePlatform final : public Platform {
 public:
  GnomePlatform()
      : clock_(termination_),
        worker_(nullptr, SESSION_CONNECT_BUDGET),
        events_(worker_, termination_),
        screen_(worker_) {
    termination_.setHandler([this] { events_.releaseAllForExit(); });
  }
  ~GnomePlatform() override { termination_.setHandler(nullptr); }

  Events& events() override { return events_; }
  Clock& clock() override { return clock_; }
  Screen& screen() override { return screen_; }

 private:
  // First, so the termination signals are blocked before any other thread exists (the worker's,
  // PipeWire's); last to go.
  TerminationWatcher termination_;
  SystemClock clock_;
  GnomeWorker worker_;
  GnomeEvents events_;
  GnomeScreen screen_;
};

}  // namespace

std::unique_ptr<Platform> makeGnomePlatform() { return std::make_unique<GnomePlatform>(); }

}  // namespace deskhand::platform::linuxdesk::gnome
