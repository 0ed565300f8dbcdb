#pragma once
// Pictures of the screen without some applications' windows. X has no such capture of its own,
// so the picture is composed: the root's background, then every other top-level window's own
// content (kept whole off screen by the session's automatic redirection) in stacking order.

#include <optional>
#include <set>
#include <string>

#include "deskhand/platform/linux/x11_capture_pixels.h"
#include "deskhand/platform/linux/x11_capture_session.h"
#include "deskhand/platform/screen.h"

namespace deskhand::platform::linuxdesk::x11 {

enum class ComposeOutcome {
  NothingToLeaveOut,  // no window to leave out shows in the area: a plain capture is the answer
  Composed,
  Failed,  // windows to leave out show, but the picture cannot be made without them
};

struct ComposedPicture {
  ComposeOutcome outcome = ComposeOutcome::Failed;
  std::optional<Image> image;  // set when Composed; area.width x area.height, BGRX
};

// Composes `area` (root coordinates, wholly inside the root) without the windows of the
// applications whose ids are in `excludedIds`. A window counts as theirs when its application
// id is one of them, or when it belongs to the same process as such a window (menus and
// tooltips often carry no id of their own).
ComposedPicture composeWithout(X11CaptureSession& session, const PixelRect& area,
                               const std::set<std::string>& excludedIds);

}  // namespace deskhand::platform::linuxdesk::x11
