#pragma once
// The run's view of the session: whether it is Wayland at all and, under sway, sway's views,
// read over its IPC socket once per run within the run's deadline (wayland_session.h). Shared by the
// workspace (the focused view's pid) and the accessibility reader (where windows are).

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "uiprobe/platform/linux/sway_ipc.h"
#include "uiprobe/platform/linux/wayland_session.h"

namespace uiprobe::platform::linuxdesk {

class SwaySession {
 public:
  // `readDeadlineNs` is asked when sway is first read, so it sees the run's deadline however
  // late it was handed over.
  explicit SwaySession(std::function<uint64_t()> readDeadlineNs) : readDeadlineNs_(std::move(readDeadlineNs)) {}

  // A Wayland session: its native clients report boxes relative to their windows.
  bool isWayland() const {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display;
  }
  SessionKind kind() { return sessionKindOf(isWayland(), views().has_value()); }
  // sway's views; nothing without sway or when it did not answer in time.
  const std::optional<std::vector<SwayView>>& views() {
    if (!asked_) {
      asked_ = true;
      if (isWayland()) views_ = readSwayViews(readDeadlineNs_());
    }
    return views_;
  }

 private:
  std::function<uint64_t()> readDeadlineNs_;
  bool asked_ = false;
  std::optional<std::vector<SwayView>> views_;
};

}  // namespace uiprobe::platform::linuxdesk
