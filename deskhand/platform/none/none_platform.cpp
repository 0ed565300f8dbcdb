// The null backend: a desktop that is not there. Every call fails the way a real backend fails
// when its service is gone (events are dropped, the pointer cannot be read, content and
// captures answer nothing), so the core answers every request as it does then. Time is real.
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "deskhand/platform/platform.h"

namespace deskhand::platform::none {
namespace {

class NoneClock final : public Clock {
 public:
  uint64_t monotonicNanos() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  double wallSeconds() override {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
  void sleepMicros(uint32_t micros) override { std::this_thread::sleep_for(std::chrono::microseconds(micros)); }
};

class NoneKeySource final : public KeySource {
 public:
  void post(const KeyEvent&) override {}
};

class NoneEvents final : public Events {
 public:
  void postMouse(const MouseEvent&) override {}
  void postScroll(const ScrollEvent&) override {}
  std::unique_ptr<KeySource> openKeySource() override { return std::make_unique<NoneKeySource>(); }
  std::optional<Point> pointerPosition() override { return std::nullopt; }
};

class NoneScreen final : public Screen {
 public:
  explicit NoneScreen(Clock& clock) : clock_(clock) {}
  void queryShareableContent(ContentCompletion done) override { done(nullptr); }
  void captureImage(CaptureRequest, CaptureCompletion done) override { done(std::nullopt); }
  bool waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) override {
    const uint64_t now = clock_.monotonicNanos();
    const auto left = std::chrono::nanoseconds(deadlineMonotonicNanos > now ? deadlineMonotonicNanos - now : 0);
    return signal.tryAcquireUntil(std::chrono::steady_clock::now() + left);
  }

 private:
  Clock& clock_;
};

class NonePlatform final : public Platform {
 public:
  Events& events() override { return events_; }
  Clock& clock() override { return clock_; }
  Screen& screen() override { return screen_; }

 private:
  NoneClock clock_;
  NoneEvents events_;
  NoneScreen screen_{clock_};
};

}  // namespace
}  // namespace deskhand::platform::none

namespace deskhand::platform {

std::unique_ptr<Platform> makePlatform() { return std::make_unique<none::NonePlatform>(); }

}  // namespace deskhand::platform
