#pragma once
// Library calls that can block without a timeout of their own (XOpenDisplay on a stopped X
// server, libatspi's registration on a stopped bus daemon) run on a thread of their own, and
// the run waits for them only so long.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace uiprobe::platform::linuxdesk {

// The result of `work`, or nothing when it did not finish within `timeout`. A call that runs
// late is left to itself: its thread stays blocked until the process ends and its result is
// dropped, so `work` must own everything it touches.
template <typename T>
std::optional<T> callWithin(std::chrono::milliseconds timeout, std::function<T()> work) {
  struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<T> result;
  };
  auto outcome = std::make_shared<Outcome>();
  try {
    std::thread([outcome, work] {
      T value = work();
      std::lock_guard<std::mutex> lock(outcome->mutex);
      outcome->result = std::move(value);
      outcome->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the call is made here, without a bound.
    return work();
  }
  std::unique_lock<std::mutex> lock(outcome->mutex);
  if (!outcome->done.wait_for(lock, timeout, [&] { return outcome->result.has_value(); })) {
    return std::nullopt;
  }
  return std::move(outcome->result);
}

}  // namespace uiprobe::platform::linuxdesk
