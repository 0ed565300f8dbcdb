#pragma once
// The screen of a GNOME session: mutter's logical monitors (DisplayConfig) as displays, and
// captures from the session's monitor streams, whose latest frame is the current picture (the
// streams send frames only when something changed); a region is cut from it. No source tells
// which application shows windows where, so no applications are listed and nothing can be left
// out of a picture.

#include "deskhand/platform/linux/gnome/gnome_worker.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::gnome {

class GnomeScreen final : public Screen {
 public:
  explicit GnomeScreen(GnomeWorker& worker) : worker_(worker) {}
  void queryShareableContent(ContentCompletion done) override;
  void captureImage(CaptureRequest request, CaptureCompletion done) override;
  bool waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) override;

 private:
  GnomeWorker& worker_;
};

}  // namespace deskhand::platform::linuxdesk::gnome
