#pragma once
// Input synthesis on GNOME through mutter's remote-desktop session: absolute pointer motion in
// the coordinates of the stream of the monitor under the point, buttons, wheel notches, and the
// keyboard (see gnome_key_source.h). Each event is sent from the worker thread, which this thread
// waits for, so the core's pauses between events keep their meaning; events that cannot be sent
// (no session) are dropped, as the interface allows.

#include <memory>
#include <mutex>
#include <optional>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/gnome/gnome_worker.h"
#include "deskhand/platform/linux/termination_watcher.h"

namespace deskhand::platform::linuxdesk::gnome {

class GnomeEvents final : public Events {
 public:
  GnomeEvents(GnomeWorker& worker, TerminationWatcher& termination);
  // Lets go of any button still held.
  ~GnomeEvents() override;

  void postMouse(const MouseEvent& event) override;
  void postScroll(const ScrollEvent& event) override;
  std::unique_ptr<KeySource> openKeySource() override;
  // mutter lets no client read the pointer (no public call gives its position): this is where our
  // pointer was last sent (clamped to the monitors), absent before the first move.
  std::optional<Point> pointerPosition() override;

  // On a termination signal (from the watcher's thread, before the process ends): lets go of
  // every held key and button.
  void releaseAllForExit();

 private:
  friend class GnomeKeySource;

  GnomeWorker& worker_;
  TerminationWatcher& termination_;
  // Shared with the jobs, which may outlive a wait that gave up on them.
  struct LastPosition {
    std::mutex mutex;
    std::optional<Point> last;
  };
  std::shared_ptr<LastPosition> position_ = std::make_shared<LastPosition>();
};

}  // namespace deskhand::platform::linuxdesk::gnome
