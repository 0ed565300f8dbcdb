#pragma once
// SIGTERM, SIGINT and SIGHUP end the daemon within 100 ms whatever its main thread waits on
// (a key hold, a settle delay, a stopped X server): the signals are taken by a thread of ours,
// which lets the owner put back what the process holds (through the guardian process, so it
// shares no lock with the main thread's X requests) and then ends the process by that signal.
// From the signal on, the main thread stops at its next wait or event: a request cut short
// never gets its success answer. Without such a thread the signals keep their default effect.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace deskhand::platform::linuxdesk {

class TerminationWatcher {
 public:
  // Must be made before any other thread, so every thread started later keeps the signals
  // blocked and only the watcher receives them.
  TerminationWatcher();
  ~TerminationWatcher();
  TerminationWatcher(const TerminationWatcher&) = delete;
  TerminationWatcher& operator=(const TerminationWatcher&) = delete;

  // Runs on the watcher's thread when a signal comes, before the process ends: puts back what
  // the process holds, within a deadline of its own. It must not wait for the main thread.
  void setHandler(std::function<void()> beforeEnd);

  // True once a termination signal came and the process has not ended yet.
  bool pending() const { return pendingSignal_.load() != 0; }

  // Sleeps for `duration`; once a termination signal has come, never returns (the watcher
  // ends the process).
  void sleepFor(std::chrono::microseconds duration);

  // Never returns once a termination signal has come; for the main thread before each event.
  void stopIfEnding();

 private:
  void watch();

  std::atomic<int> pendingSignal_{0};
  std::atomic<bool> stopping_{false};
  bool signalsBlocked_ = false;
  std::mutex mutex_;  // pendingSignal_ changes and sleeps
  std::condition_variable wake_;
  // Held while the handler runs, so it cannot be replaced (and its owner destroyed) mid-call.
  std::mutex handlerMutex_;
  std::function<void()> beforeEnd_;
  std::thread thread_;
};

}  // namespace deskhand::platform::linuxdesk
