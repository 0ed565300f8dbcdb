#include "deskhand/platform/linux/wayland/wayland_worker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <semaphore>

namespace deskhand::platform::linuxdesk::wayland {
namespace {

constexpr auto RECONNECT_INTERVAL = std::chrono::seconds(1);
constexpr auto CONNECT_BUDGET = std::chrono::milliseconds(900);
// How long the idle loop waits before looking again when it has no connection.
constexpr auto IDLE_WAIT = std::chrono::seconds(1);

}  // namespace

WaylandWorker::WaylandWorker(std::unique_ptr<WaylandSession> session) : session_(std::move(session)) {
  lastConnectAttempt_ = std::chrono::steady_clock::now();
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] { loop(); });
}

WaylandWorker::~WaylandWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  thread_.join();
  // Whatever is still queued is told it will not run.
  for (Entry& entry : queue_) entry.drop();
  session_.reset();
  if (wakeFd_ >= 0) close(wakeFd_);
}

void WaylandWorker::wake() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void WaylandWorker::post(Job job, Drop drop, std::chrono::steady_clock::duration worthFor) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      drop();
      return;
    }
    queue_.push_back(Entry{std::move(job), std::move(drop), std::chrono::steady_clock::now() + worthFor});
  }
  wake();
}

bool WaylandWorker::run(Job job, std::chrono::steady_clock::duration timeout) {
  struct Outcome {
    std::binary_semaphore finished{0};
    bool ran = false;
  };
  auto outcome = std::make_shared<Outcome>();
  post(
      [outcome, job = std::move(job)](WaylandSession* session) {
        job(session);
        outcome->ran = true;
        outcome->finished.release();
      },
      [outcome] { outcome->finished.release(); }, timeout);
  if (!outcome->finished.try_acquire_for(timeout)) return false;
  return outcome->ran;
}

void WaylandWorker::ensureConnected() {
  if (session_ && session_->healthy()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastConnectAttempt_ < RECONNECT_INTERVAL) return;
  lastConnectAttempt_ = now;
  session_.reset();  // the devices of a broken connection are gone with it
  session_ = WaylandSession::connect(now + CONNECT_BUDGET);
}

void WaylandWorker::loop() {
  for (;;) {
    std::optional<Entry> entry;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (!queue_.empty()) {
        entry = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (entry) {
      if (std::chrono::steady_clock::now() > entry->worthUntil) {
        entry->drop();
        continue;
      }
      ensureConnected();
      WaylandSession* session = session_ && session_->healthy() ? session_.get() : nullptr;
      entry->job(session);
      if (session) session->flush();
      continue;
    }
    // Idle: read the compositor's news until a job comes.
    const auto until = std::chrono::steady_clock::now() + IDLE_WAIT;
    if (session_ && session_->healthy()) {
      session_->dispatchOnce(until, wakeFd_);
    } else {
      pollfd wakeup{wakeFd_, POLLIN, 0};
      poll(&wakeup, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(IDLE_WAIT).count()));
    }
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = read(wakeFd_, &count, sizeof count);
  }
}

}  // namespace deskhand::platform::linuxdesk::wayland
