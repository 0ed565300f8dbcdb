#pragma once
// Input synthesis through a compositor session that one worker thread owns (the wlroots and the
// GNOME backends). Each event is a job for the worker, which this thread waits for, so the core's
// pauses between events keep their meaning; events that cannot be sent (no session) are dropped,
// as the interface allows. No Wayland client can read the pointer: its position is where our
// pointer was last sent, absent before the first move.
//
// `Input` provides:
//   using Session;                      // what the worker owns (session_worker.h)
//   // Sends one mouse event; where the pointer landed, or absent when it could not be moved.
//   static std::optional<Point> postMouse(Session&, const MouseEvent&);
//   static void postScroll(Session&, const ScrollEvent&);
//   static void releaseButtons(Session&);  // lets go of held buttons
//   static void releaseAll(Session&);      // lets go of held keys and buttons
// and the backend defines `SessionEvents<Input>::openKeySource` (its own key source), declared
// beside its alias of the class.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/session_worker.h"
#include "deskhand/platform/linux/termination_watcher.h"

namespace deskhand::platform::linuxdesk {

// How long a thread waits for one input job of the worker: reached only while the worker is busy
// with a capture or a new connection.
inline constexpr auto INPUT_JOB_TIMEOUT = std::chrono::milliseconds(1000);
// How long letting go of what is held may take at the end or on a termination signal.
inline constexpr auto EXIT_RELEASE_TIMEOUT = std::chrono::milliseconds(80);

template <class Input>
class SessionEvents final : public Events {
 public:
  using Session = typename Input::Session;
  using Worker = SessionWorker<Session>;

  SessionEvents(Worker& worker, TerminationWatcher& termination) : worker_(worker), termination_(termination) {}
  // Lets go of any button still held.
  ~SessionEvents() override {
    worker_.run(
        [](Session* session) {
          if (session) Input::releaseButtons(*session);
        },
        EXIT_RELEASE_TIMEOUT);
  }

  void postMouse(const MouseEvent& event) override {
    worker_.run(
        [event, position = position_](Session* session) {
          if (!session) return;
          const std::optional<Point> landed = Input::postMouse(*session, event);
          if (!landed) return;
          std::lock_guard lock(position->mutex);
          position->last = landed;
        },
        INPUT_JOB_TIMEOUT);
  }

  void postScroll(const ScrollEvent& event) override {
    worker_.run(
        [event](Session* session) {
          if (session) Input::postScroll(*session, event);
        },
        INPUT_JOB_TIMEOUT);
  }

  std::unique_ptr<KeySource> openKeySource() override;

  std::optional<Point> pointerPosition() override {
    std::lock_guard lock(position_->mutex);
    return position_->last;
  }

  // On a termination signal (from the watcher's thread, before the process ends): lets go of
  // every held key and button. The main thread sends no further presses once the signal is
  // pending.
  void releaseAllForExit() {
    worker_.run(
        [](Session* session) {
          if (session) Input::releaseAll(*session);
        },
        EXIT_RELEASE_TIMEOUT);
  }

  Worker& worker() { return worker_; }
  TerminationWatcher& termination() { return termination_; }

 private:
  Worker& worker_;
  TerminationWatcher& termination_;
  // Shared with the jobs, which may outlive a wait that gave up on them.
  struct LastPosition {
    std::mutex mutex;
    std::optional<Point> last;
  };
  std::shared_ptr<LastPosition> position_ = std::make_shared<LastPosition>();
};

}  // namespace deskhand::platform::linuxdesk
