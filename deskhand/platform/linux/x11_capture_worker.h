#pragma once
// The thread that does all of the screen backend's X work, on a connection of its own. The
// daemon's main thread only posts jobs and waits for their completions with its deadlines, so
// an X server that stops answering costs it those deadlines and never more.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "deskhand/platform/linux/x11_capture_session.h"

namespace deskhand::platform::linuxdesk::x11 {

class X11CaptureWorker {
 public:
  using Job = std::function<void(X11CaptureSession&)>;
  // Runs instead of the job when the job waited too long to be worth doing (its waiter has
  // given up), or when the worker is gone before the job's turn came.
  using Drop = std::function<void()>;

  X11CaptureWorker() = default;
  // Lets a job in progress finish on its own when the server hangs: the thread is then left
  // behind rather than joined, holding only state it shares with nobody else.
  ~X11CaptureWorker();
  X11CaptureWorker(const X11CaptureWorker&) = delete;
  X11CaptureWorker& operator=(const X11CaptureWorker&) = delete;

  void post(Job job, Drop drop, std::chrono::steady_clock::duration worthFor);

 private:
  struct Entry {
    Job job;
    Drop drop;
    std::chrono::steady_clock::time_point worthUntil;
  };
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Entry> queue;
    bool stopping = false;
    bool finished = false;
  };
  static void run(std::shared_ptr<State> state);

  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread thread_;
};

}  // namespace deskhand::platform::linuxdesk::x11
