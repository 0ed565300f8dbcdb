#pragma once
// Input synthesis on X11 through the XTEST extension: pointer moves, buttons, the wheel and
// keys, posted as if from the hardware. Events that cannot be made (no server, no XTEST, a
// server that stopped answering) are dropped, as the interface allows; releases still go out.
// Every press and release is reported to the guardian first, so it can release what the
// daemon holds when the daemon dies.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/guardian.h"
#include "deskhand/platform/linux/termination_watcher.h"
#include "deskhand/platform/linux/x11_input_connection.h"

namespace deskhand::platform::linuxdesk::x11 {

class X11KeySource;

class X11Events final : public Events {
 public:
  X11Events(TerminationWatcher& termination, GuardianLink& guardian);
  // Lets go of any button still held (a mouse_down never followed by its mouse_up).
  ~X11Events() override;

  void postMouse(const MouseEvent& event) override;
  void postScroll(const ScrollEvent& event) override;
  std::unique_ptr<KeySource> openKeySource() override;
  std::optional<Point> pointerPosition() override;

 private:
  friend class X11KeySource;

  // Called with mutex_ held.
  xcb_connection_t* liveConnection();
  void releaseHeldButtons();
  void pressButton(uint8_t button, bool press);
  void pressKey(xcb_keycode_t code, bool press);

  TerminationWatcher& termination_;
  GuardianLink& guardian_;
  std::mutex mutex_;  // the connection and everything below
  InputConnection connection_;
  uint64_t generationOfHeld_ = 0;
  std::vector<uint8_t> heldButtons_;
};

}  // namespace deskhand::platform::linuxdesk::x11
