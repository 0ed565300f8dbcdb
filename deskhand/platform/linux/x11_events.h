#pragma once
// Input synthesis on X11 through the XTEST extension: pointer moves, buttons, the wheel and
// keys, posted as if from the hardware. Events that cannot be made (no server, no XTEST) are
// dropped, as the interface allows.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/termination_watcher.h"
#include "deskhand/platform/linux/x11_input_connection.h"

namespace deskhand::platform::x11 {

class X11KeySource;

class X11Events final : public Events {
 public:
  explicit X11Events(TerminationWatcher& termination);
  // Lets go of any button still held (a mouse_down never followed by its mouse_up).
  ~X11Events() override;

  void postMouse(const MouseEvent& event) override;
  void postScroll(const ScrollEvent& event) override;
  std::unique_ptr<KeySource> openKeySource() override;
  std::optional<Point> pointerPosition() override;

  // On a termination signal (from the watcher's thread): true, after letting go of every held
  // button, when no keyboard request is under way; false while one is (it ends the process
  // itself once it has put the keyboard back).
  bool releaseAllForExit();

 private:
  friend class X11KeySource;

  // Called with mutex_ held.
  xcb_connection_t* liveConnection();
  void releaseHeldButtons();

  TerminationWatcher& termination_;
  std::mutex mutex_;  // the connection and everything below; the watcher's thread uses them too
  InputConnection connection_;
  uint64_t generationOfHeld_ = 0;
  std::vector<uint8_t> heldButtons_;
  int openKeySources_ = 0;
};

}  // namespace deskhand::platform::x11
