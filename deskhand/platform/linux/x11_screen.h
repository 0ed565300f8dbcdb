#pragma once
// The X11 screen: RandR monitors as displays, the applications of the top-level windows, and
// captures of the root window (through MIT-SHM when the server offers it), composed without
// some applications' windows when asked. All X work runs on a worker thread with a connection
// of its own, and the completions run there, so a server that stops answering costs the
// caller its deadlines and nothing more.

#include "deskhand/platform/linux/x11_capture_worker.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::x11 {

class X11Screen final : public Screen {
 public:
  void queryShareableContent(ContentCompletion done) override;
  void captureImage(CaptureRequest request, CaptureCompletion done) override;
  bool waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) override;

 private:
  X11CaptureWorker worker_;
};

}  // namespace deskhand::platform::linuxdesk::x11
