#pragma once
// The pure part of composing a picture without some windows: which windows are left out, what
// of each window is read, and where its shown parts land over the background. Table-tested
// without a display; x11_compose.cpp does the reading.

#include <set>
#include <string>
#include <vector>

#include "deskhand/platform/linux/x11_capture_pixels.h"
#include "deskhand/platform/linux/x11_compose_windows.h"

namespace deskhand::platform::linuxdesk::x11 {

// One flag per window, in order: whether it is left out. A window counts as an excluded
// application's when its application id is one of `excludedIds`, or when it belongs to the
// same process as such a window (menus and tooltips often carry no id of their own).
std::vector<bool> windowsToLeaveOut(const std::vector<TopLevelWindow>& windows,
                                    const std::set<std::string>& excludedIds);

// The part of a window whose outer rectangle is `outer` (root coordinates) that shows in `area`,
// relative to the window's outer top-left corner: what is read of its pixmap. Empty when none.
PixelRect pixmapPartIn(const PixelRect& outer, const PixelRect& area);

// Paints one window onto `canvas`, which pictures `area` (root coordinates): `content` holds
// the window's pixels over `read` (as pixmapPartIn gave it), and only what lies in one of its
// `shown` parts (its shape's rectangles, relative to its outer corner) is painted. With
// `blendAlpha` the content's fourth byte is premultiplied coverage, laid over what is there.
void paintWindow(Canvas& canvas, const PixelRect& area, const PixelRect& outer, const PixelRect& read,
                 const Image& content, const std::vector<PixelRect>& shown, bool blendAlpha);

}  // namespace deskhand::platform::linuxdesk::x11
