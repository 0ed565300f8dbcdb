#pragma once
// The screen through ScreenCaptureKit: shareable content (displays and the applications of
// on-screen windows) and single-frame captures of one display, both answered on a queue of the
// framework's choosing.

#include <cstdint>

#include "deskhand/platform/screen.h"

namespace deskhand::platform::mac {

class MacScreen final : public Screen {
 public:
  MacScreen();
  // On systems before macOS 14 (no SCScreenshotManager) both answer nothing.
  void queryShareableContent(ContentCompletion done) override;
  void captureImage(CaptureRequest request, CaptureCompletion done) override;
  // On the main thread, keeps the main run loop (and with it the main dispatch queue) turning
  // in short slices while it waits, in case the framework answers there.
  bool waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) override;
};

}  // namespace deskhand::platform::mac
