#include "deskhand/platform/linux/termination_watcher.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>

namespace deskhand::platform::linuxdesk {
namespace {

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

// Ends the process the way the signal would have, so the parent sees the usual status.
[[noreturn]] void endBySignal(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

}  // namespace

TerminationWatcher::TerminationWatcher() {
  const sigset_t set = terminationSignals();
  sigset_t previous;
  if (pthread_sigmask(SIG_BLOCK, &set, &previous) != 0) return;
  signalsBlocked_ = true;
  try {
    thread_ = std::thread([this] { watch(); });
  } catch (const std::system_error&) {
    // No thread, no watcher: the signals keep their default effect.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    signalsBlocked_ = false;
  }
}

TerminationWatcher::~TerminationWatcher() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  // Wakes the sigwait; a real signal that arrives meanwhile stays blocked and pending, and is
  // delivered when the process ends anyway.
  pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}

void TerminationWatcher::setHandler(std::function<void()> beforeEnd) {
  std::lock_guard lock(handlerMutex_);
  beforeEnd_ = std::move(beforeEnd);
}

void TerminationWatcher::watch() {
  const sigset_t set = terminationSignals();
  for (;;) {
    int signalNumber = 0;
    if (sigwait(&set, &signalNumber) != 0) continue;
    if (stopping_) return;
    {
      std::lock_guard lock(mutex_);
      pendingSignal_ = signalNumber;
    }
    wake_.notify_all();
    std::lock_guard lock(handlerMutex_);
    if (beforeEnd_) beforeEnd_();
    endBySignal(signalNumber);
  }
}

void TerminationWatcher::sleepFor(std::chrono::microseconds duration) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, duration, [this] { return pendingSignal_.load() != 0; });
  lock.unlock();
  stopIfEnding();
}

void TerminationWatcher::stopIfEnding() {
  if (!pending()) return;
  // The watcher ends the process within its deadline; until then this thread does nothing
  // more, so no answer leaves for the request it was serving.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace deskhand::platform::linuxdesk
