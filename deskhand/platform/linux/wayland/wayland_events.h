#pragma once
// Input synthesis on a wlroots compositor: the virtual pointer (absolute motion over the output
// layout, buttons, the wheel) and the virtual keyboard (see virtual_keyboard.h). Each event is
// sent from the worker thread, which this thread waits for briefly so the core's pauses between
// events keep their meaning; events that cannot be sent (no compositor) are dropped, as the
// interface allows.

#include <memory>
#include <mutex>
#include <optional>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/termination_watcher.h"
#include "deskhand/platform/linux/wayland/wayland_worker.h"

namespace deskhand::platform::linuxdesk::wayland {

class WaylandEvents final : public Events {
 public:
  WaylandEvents(WaylandWorker& worker, TerminationWatcher& termination);
  // Lets go of any button still held.
  ~WaylandEvents() override;

  void postMouse(const MouseEvent& event) override;
  void postScroll(const ScrollEvent& event) override;
  std::unique_ptr<KeySource> openKeySource() override;
  // Wayland lets no client read the pointer: this is where our pointer was last sent (clamped
  // to the layout), absent before the first move.
  std::optional<Point> pointerPosition() override;

  // On a termination signal (from the watcher's thread, before the process ends): lets go of
  // every held key and button.
  void releaseAllForExit();

 private:
  friend class WaylandKeySource;

  WaylandWorker& worker_;
  TerminationWatcher& termination_;
  // Shared with the jobs, which may outlive a wait that gave up on them.
  struct LastPosition {
    std::mutex mutex;
    std::optional<Point> last;
  };
  std::shared_ptr<LastPosition> position_ = std::make_shared<LastPosition>();
};

// How long a thread waits for one input job of the worker; the job itself never waits for the
// compositor, so this is only reached while the worker is busy with a capture or reconnecting.
inline constexpr auto INPUT_JOB_TIMEOUT = std::chrono::milliseconds(1000);

}  // namespace deskhand::platform::linuxdesk::wayland
