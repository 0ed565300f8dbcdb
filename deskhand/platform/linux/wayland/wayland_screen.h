#pragma once
// The screen of a wlroots compositor: outputs (xdg-output logical geometry and names) as
// displays, the foreign toplevels' app ids as applications, and captures through screencopy, a
// whole output's frame each, from which a region is cut. Screencopy copies outputs, never single
// windows: a capture that is to leave out an application's windows fails when that application
// shows a window on the captured output, rather than give a picture that shows what was to be
// hidden.

#include "deskhand/platform/linux/wayland/wayland_worker.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::wayland {

class WaylandScreen final : public Screen {
 public:
  explicit WaylandScreen(WaylandWorker& worker) : worker_(worker) {}
  void queryShareableContent(ContentCompletion done) override;
  void captureImage(CaptureRequest request, CaptureCompletion done) override;
  bool waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) override;

 private:
  WaylandWorker& worker_;
};

}  // namespace deskhand::platform::linuxdesk::wayland
