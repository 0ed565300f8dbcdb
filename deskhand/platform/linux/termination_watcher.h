#pragma once
// Keeps SIGTERM, SIGINT and SIGHUP from ending the daemon while it has the keyboard in a state
// of its own (keys held, keycodes borrowed): the signals are taken by a thread of ours, which
// asks the owner whether ending now is clean. If not, the signal waits as "pending": sleeps
// return at once, and the owner ends the process by that signal once it has put everything
// back. Without these signals the process ends as it would by default.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace deskhand::platform::x11 {

class TerminationWatcher {
 public:
  // Must be made before any other thread, so every thread started later keeps the signals
  // blocked and only the watcher receives them.
  TerminationWatcher();
  ~TerminationWatcher();
  TerminationWatcher(const TerminationWatcher&) = delete;
  TerminationWatcher& operator=(const TerminationWatcher&) = delete;

  // Runs on the watcher's thread for each signal: lets go of what the process holds and
  // returns true when it may end now, or returns false to have the owner end it later
  // through endIfPending(). Without a handler the process ends at once.
  void setHandler(std::function<bool()> mayEndNow);

  // True once a termination signal came and the process has not ended yet.
  bool pending() const { return pendingSignal_.load() != 0; }

  // Sleeps for `duration`, or less when a termination signal comes meanwhile.
  void sleepFor(std::chrono::microseconds duration);

  // Ends the process by the pending signal, if any. For the owner, once nothing is held.
  void endIfPending();

 private:
  void watch();

  std::atomic<int> pendingSignal_{0};
  std::atomic<bool> stopping_{false};
  bool signalsBlocked_ = false;
  std::mutex mutex_;  // pendingSignal_ changes and sleeps
  std::condition_variable wake_;
  // Held while the handler runs, so it cannot be replaced (and its owner destroyed) mid-call.
  std::mutex handlerMutex_;
  std::function<bool()> mayEndNow_;
  std::thread thread_;
};

}  // namespace deskhand::platform::x11
