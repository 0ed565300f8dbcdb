#pragma once
// The thread that owns one connection to the desktop's compositor (a Wayland connection, or the
// bus connection to mutter's services) and does all of a backend's work on it. Other threads
// post jobs and wait for them with deadlines of their own. Between jobs the thread keeps reading
// what the other side sends, so its picture stays current and the other side never finds our
// socket full. A broken connection is replaced at the next job, at most once a second.
//
// `Session` provides:
//   static std::unique_ptr<Session> connect(std::chrono::steady_clock::time_point deadline);
//   bool healthy() const;                 // false once broken; it never heals
//   bool dispatchOnce(time_point deadline, int wakeFd);  // reads until news, the wake fd, or the deadline
//   bool flush();                         // sends what a job queued

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>

namespace deskhand::platform::linuxdesk {

template <class Session>
class SessionWorker {
 public:
  // Runs with the connection, or with null when there is none.
  using Job = std::function<void(Session*)>;
  // Runs instead of the job when it waited too long to be worth doing, or when the worker ends
  // before its turn came.
  using Drop = std::function<void()>;
  using Duration = std::chrono::steady_clock::duration;

  // Takes over `session` when given; without one the thread connects as soon as it starts.
  // `connectBudget` bounds every connection attempt.
  explicit SessionWorker(std::unique_ptr<Session> session, Duration connectBudget = std::chrono::milliseconds(900))
      : session_(std::move(session)), connectBudget_(connectBudget) {
    // With a session in hand the next attempt waits its turn; without one it is due at once.
    if (session_) lastConnectAttempt_ = std::chrono::steady_clock::now();
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { loop(); });
  }
  ~SessionWorker() {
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
  SessionWorker(const SessionWorker&) = delete;
  SessionWorker& operator=(const SessionWorker&) = delete;

  void post(Job job, Drop drop, Duration worthFor) {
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

  // Posts `job` and waits until it has run (true), or was dropped or `timeout` passed (false).
  bool run(Job job, Duration timeout) {
    struct Outcome {
      std::binary_semaphore finished{0};
      bool ran = false;
    };
    auto outcome = std::make_shared<Outcome>();
    post(
        [outcome, job = std::move(job)](Session* session) {
          job(session);
          outcome->ran = true;
          outcome->finished.release();
        },
        [outcome] { outcome->finished.release(); }, timeout);
    if (!outcome->finished.try_acquire_for(timeout)) return false;
    return outcome->ran;
  }

 private:
  struct Entry {
    Job job;
    Drop drop;
    std::chrono::steady_clock::time_point worthUntil;
  };
  static constexpr auto RECONNECT_INTERVAL = std::chrono::seconds(1);
  // How long the idle loop waits before looking again when it has no connection.
  static constexpr auto IDLE_WAIT = std::chrono::seconds(1);

  void wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
  }

  void ensureConnected() {
    if (session_ && session_->healthy()) return;
    const auto now = std::chrono::steady_clock::now();
    if (lastConnectAttempt_ && now - *lastConnectAttempt_ < RECONNECT_INTERVAL) return;
    lastConnectAttempt_ = now;
    session_.reset();  // what a broken connection held is gone with it
    session_ = Session::connect(now + connectBudget_);
  }

  void loop() {
    if (!session_) ensureConnected();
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
        Session* session = session_ && session_->healthy() ? session_.get() : nullptr;
        entry->job(session);
        if (session) session->flush();
        continue;
      }
      // Idle: read the other side's news until a job comes.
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

  std::unique_ptr<Session> session_;
  Duration connectBudget_;
  std::optional<std::chrono::steady_clock::time_point> lastConnectAttempt_;
  int wakeFd_ = -1;
  std::mutex mutex_;
  std::deque<Entry> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace deskhand::platform::linuxdesk
