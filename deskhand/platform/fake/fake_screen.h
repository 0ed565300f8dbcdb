#pragma once
// The scripted screen: displays, applications and captures for the screen actions' tests.

#include "deskhand/platform/fake/fake_clock.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::fake {

// A screen that never answers: queries and captures are dropped, and a wait runs the virtual
// clock to its deadline unless the signal is already there.
class FakeScreen : public Screen {
 public:
  explicit FakeScreen(FakeClock& clock) : clock_(clock) {}

  void queryShareableContent(ContentCompletion) override {}
  void captureImage(CaptureRequest, CaptureCompletion) override {}
  bool waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) override;

 private:
  FakeClock& clock_;
};

}  // namespace deskhand::platform::fake
