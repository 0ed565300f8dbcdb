#pragma once
// Screen content and capture: the displays and running applications the platform can share,
// and single-frame captures of one display. Both are asynchronous: the backend answers through
// a completion that may run now (on the calling thread, before the call returns), later on any
// thread, or never. The core waits for it through `Screen::waitForSignal` with a deadline on the
// platform's monotonic clock, so the fake can run those waits on its virtual clock and the
// macOS backend can keep its run loop turning while it waits.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>
#include <vector>

namespace deskhand::platform {

// A rectangle; which space it is in is said wherever one is used. y grows downward.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct Display {
  // Stable for as long as the display stays connected: an id from one query names the same
  // display in the next, so the host can pass a listed id back to a capture.
  uint32_t displayID = 0;
  // The display's size in the units of `frame` (points on macOS, pixels on X11).
  int64_t width = 0;
  int64_t height = 0;
  // Where the display lies in the global display space (origin at the top-left corner of the
  // main display, y down). Origins left of or above the main display are negative.
  Rect frame;
  // Backend-private identity (for example the native display object); the core copies it along
  // unchanged into capture requests and never looks inside. May be null.
  std::shared_ptr<const void> native;
};

struct RunningApplication {
  // The application's bundle identifier (on X11 its application id or window class); may be
  // empty when the application has none.
  std::string bundleIdentifier;
  // Backend-private identity (for example the native application object or its windows); the
  // core copies it along unchanged into capture requests. May be null.
  std::shared_ptr<const void> native;
};

// A snapshot of what can be captured. Immutable once handed out: the cache and the actions
// share it by counted reference.
struct ShareableContent {
  // In the platform's order; the first is the main display when the platform has one.
  std::vector<Display> displays;
  // Applications that own at least one on-screen window.
  std::vector<RunningApplication> applications;
};
using ShareableContentRef = std::shared_ptr<const ShareableContent>;

// Byte order of one 4-byte pixel in memory; the fourth byte is ignored (treated as opaque).
enum class PixelLayout : uint8_t { Rgbx, Bgrx };

// A captured picture: `height` rows of `width` pixels, top row first, each row starting
// `stride` bytes after the previous one. `pixels` owns (or keeps alive through the aliasing
// constructor of shared_ptr) at least `stride * height` bytes.
struct Image {
  int64_t width = 0;
  int64_t height = 0;
  int64_t stride = 0;
  PixelLayout layout = PixelLayout::Rgbx;
  std::shared_ptr<const uint8_t> pixels;
};

// Wraps a tightly packed buffer (stride = 4 * width) as an Image. The buffer must hold
// 4 * width * height bytes.
inline Image makeImage(int64_t width, int64_t height, PixelLayout layout, std::vector<uint8_t> bytes) {
  auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return Image{width, height, width * 4, layout, std::shared_ptr<const uint8_t>(owner, owner->data())};
}

// What one capture takes.
struct CaptureRequest {
  // The display to capture, as taken from a ShareableContent.
  Display display;
  // Applications whose windows are left out of the picture (what lies beneath them shows
  // instead); empty leaves nothing out. Entries come from the same ShareableContent.
  std::vector<RunningApplication> excludedApplications;
  // Size of the delivered picture in pixels, each at least 1. The captured area is scaled
  // (stretched, not letterboxed) to it.
  int64_t width = 1;
  int64_t height = 1;
  // The part of the display to capture, relative to the display's top-left corner, in the
  // units of its frame, with positive width and height; absent captures the whole display.
  std::optional<Rect> sourceRect;
  // The pointer is never drawn into the picture.
};

// A counting semaphore (count 0 at start) that a completion releases once, from any thread.
class CompletionSignal {
 public:
  void release() { semaphore_.release(); }
  bool tryAcquire() { return semaphore_.try_acquire(); }
  bool tryAcquireUntil(std::chrono::steady_clock::time_point deadline) {
    return semaphore_.try_acquire_until(deadline);
  }

 private:
  std::counting_semaphore<> semaphore_{0};
};

// The meeting point of one asynchronous answer and the thread waiting for it. Owned jointly
// (shared_ptr) by the waiter and the completion, so an answer that comes after the waiter has
// given up lands here harmlessly and touches nothing else.
template <typename T>
class PendingResult {
 public:
  // Called by the completion, from any thread: stores the value (replacing any earlier one) and
  // signals once.
  void complete(std::optional<T> value) {
    {
      std::lock_guard lock(mutex_);
      value_ = std::move(value);
    }
    signal_.release();
  }
  // Takes what was stored so far, leaving nothing behind. Safe against a completion that runs
  // at the same moment: the caller sees either nothing or the whole value.
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }
  CompletionSignal& signal() { return signal_; }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
  CompletionSignal signal_;
};

class Screen {
 public:
  virtual ~Screen() = default;

  // Called exactly once per answer, on any thread, with the content or null on failure.
  using ContentCompletion = std::function<void(ShareableContentRef)>;
  // Called exactly once per answer, on any thread, with the picture or nothing on failure.
  using CaptureCompletion = std::function<void(std::optional<Image>)>;

  // Asks for the current shareable content: the displays, and the applications of on-screen
  // windows (desktop windows included). `done` runs at most once, now or later, on any thread;
  // a backend that cannot answer may never run it. The backend keeps `done` alive until it has
  // run it or dropped it; it must not block the caller past its own work (the core bounds the
  // wait itself).
  virtual void queryShareableContent(ContentCompletion done) = 0;

  // Captures one frame of `request.display` as the request describes. `done` runs at most once,
  // now or later, on any thread, with an image of exactly request.width x request.height pixels,
  // or nothing on failure. Same lifetime rules as queryShareableContent.
  virtual void captureImage(CaptureRequest request, CaptureCompletion done) = 0;

  // Blocks the calling thread until `signal` is released (then acquires it and returns true) or
  // the platform clock's monotonicNanos() reaches `deadlineMonotonicNanos` (returns false). A
  // deadline already passed still takes a signal that is there. Real backends wait on the
  // system's steady clock; the fake delivers its scheduled answers as its virtual clock advances.
  virtual bool waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) = 0;
};

}  // namespace deskhand::platform
