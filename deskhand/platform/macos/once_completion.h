#pragma once
// A completion that runs at most once, whichever path reaches it first: the platform's handler,
// or the caller's own failure path when starting the request threw after the handler may already
// have been scheduled. Safe to call from any thread; never throws.

#include <atomic>
#include <functional>
#include <utility>

namespace deskhand::platform::mac {

template <typename T>
class OnceCompletion {
 public:
  explicit OnceCompletion(std::function<void(T)> done) : done_(std::move(done)) {}

  void complete(T value) noexcept {
    if (ran_.exchange(true)) return;
    try {
      done_(std::move(value));
    } catch (...) {
      // The core's completions only store and signal; nothing may escape into a platform queue.
    }
  }

 private:
  std::atomic<bool> ran_{false};
  std::function<void(T)> done_;
};

}  // namespace deskhand::platform::mac
