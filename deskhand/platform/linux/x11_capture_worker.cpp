#include "deskhand/platform/linux/x11_capture_worker.h"

#include <system_error>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// How long the destructor waits for a job in progress before leaving the thread behind.
constexpr auto SHUTDOWN_GRACE = std::chrono::milliseconds(200);

}  // namespace

X11CaptureWorker::~X11CaptureWorker() {
  std::deque<Entry> abandoned;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    abandoned.swap(state_->queue);
  }
  state_->wake.notify_all();
  for (auto& entry : abandoned) entry.drop();
  if (!thread_.joinable()) return;
  std::unique_lock lock(state_->mutex);
  if (state_->wake.wait_for(lock, SHUTDOWN_GRACE, [this] { return state_->finished; })) {
    lock.unlock();
    thread_.join();
  } else {
    thread_.detach();
  }
}

void X11CaptureWorker::post(Job job, Drop drop, std::chrono::steady_clock::duration worthFor) {
  {
    std::lock_guard lock(state_->mutex);
    // Started with the first job, so a daemon that never looks at the screen opens no
    // connection and no thread for it.
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread(run, state_);
      } catch (const std::system_error&) {
        // No thread to be had (resource limits): the job fails now; a later one tries again.
        drop();
        return;
      }
    }
    state_->queue.push_back(Entry{std::move(job), std::move(drop), std::chrono::steady_clock::now() + worthFor});
  }
  state_->wake.notify_all();
}

void X11CaptureWorker::run(std::shared_ptr<State> state) {
  X11CaptureSession session;
  std::unique_lock lock(state->mutex);
  while (true) {
    state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
    if (state->stopping) break;
    Entry entry = std::move(state->queue.front());
    state->queue.pop_front();
    lock.unlock();
    if (std::chrono::steady_clock::now() > entry.worthUntil) {
      entry.drop();
    } else {
      entry.job(session);
      session.discardEvents();
    }
    entry = Entry{};  // completions and what they hold go before the lock is taken again
    lock.lock();
  }
  state->finished = true;
  lock.unlock();
  state->wake.notify_all();
}

}  // namespace deskhand::platform::linuxdesk::x11
