#pragma once
// The thread that owns the Wayland connection and does all of the backend's Wayland work. Other
// threads post jobs and wait for them with deadlines of their own. Between jobs the thread keeps
// reading what the compositor sends (outputs, toplevels), so its picture of them stays current
// and the compositor never finds our socket full. A broken connection is replaced at the next
// job, at most once a second.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "deskhand/platform/linux/wayland/wayland_session.h"

namespace deskhand::platform::linuxdesk::wayland {

class WaylandWorker {
 public:
  // Runs with the connection, or with null when there is none.
  using Job = std::function<void(WaylandSession*)>;
  // Runs instead of the job when it waited too long to be worth doing, or when the worker ends
  // before its turn came.
  using Drop = std::function<void()>;

  explicit WaylandWorker(std::unique_ptr<WaylandSession> session);
  ~WaylandWorker();
  WaylandWorker(const WaylandWorker&) = delete;
  WaylandWorker& operator=(const WaylandWorker&) = delete;

  void post(Job job, Drop drop, std::chrono::steady_clock::duration worthFor);
  // Posts `job` and waits until it has run (true), or was dropped or `timeout` passed (false).
  bool run(Job job, std::chrono::steady_clock::duration timeout);

 private:
  struct Entry {
    Job job;
    Drop drop;
    std::chrono::steady_clock::time_point worthUntil;
  };
  void loop();
  void ensureConnected();
  void wake();

  std::unique_ptr<WaylandSession> session_;
  std::chrono::steady_clock::time_point lastConnectAttempt_{};
  int wakeFd_ = -1;
  std::mutex mutex_;
  std::deque<Entry> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace deskhand::platform::linuxdesk::wayland
