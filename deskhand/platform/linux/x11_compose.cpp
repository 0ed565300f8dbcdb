#include "deskhand/platform/linux/x11_compose.h"

#include <xcb/composite.h>
#include <xcb/shape.h>

#include <vector>

#include "deskhand/platform/linux/x11_compose_paint.h"
#include "deskhand/platform/linux/x11_compose_windows.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

// The root's background over `area`, as it shows where no window covers it. The root keeps no
// picture of the parts its children cover, so a window that shows its parent's background
// (ParentRelative) is slipped in below every other window for a moment: it looks exactly like
// the root, and being redirected it holds the whole background in its pixmap.
std::optional<Image> rootBackground(X11CaptureSession& session, const PixelRect& area, const PixelFormat& format) {
  xcb_connection_t* connection = session.connection();
  xcb_window_t backdrop = xcb_generate_id(connection);
  uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, backdrop, session.root(), static_cast<int16_t>(area.x),
                    static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
  // Lowered before it is mapped, so it never shows above anything.
  uint32_t below[] = {XCB_STACK_MODE_BELOW};
  xcb_configure_window(connection, backdrop, XCB_CONFIG_WINDOW_STACK_MODE, below);
  xcb_map_window(connection, backdrop);
  auto background = readDrawable(session, backdrop, PixelRect{0, 0, area.width, area.height}, format, true);
  xcb_destroy_window(connection, backdrop);
  return background;
}

// A shape with more pieces than this is painted as its whole rectangle: no real window needs
// more, and a hostile one must not cost us a paint per pixel.
constexpr int MAX_SHAPE_RECTANGLES = 4096;

// The parts of a window that show on screen, relative to its outer top-left corner (border
// included): its bounding shape's rectangles, or the whole window when it has no shape. Frames
// with rounded corners are shaped; what lies outside the shape in the window's pixmap is not
// on screen.
std::vector<PixelRect> shownParts(X11CaptureSession& session, const TopLevelWindow& window) {
  PixelRect whole{0, 0, window.outer.width, window.outer.height};
  if (!session.hasShape()) return {whole};
  xcb_connection_t* connection = session.connection();
  XcbReply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
      connection, xcb_shape_get_rectangles(connection, window.window, XCB_SHAPE_SK_BOUNDING), nullptr));
  if (!reply) return {whole};
  int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
  if (count > MAX_SHAPE_RECTANGLES) return {whole};
  const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
  std::vector<PixelRect> parts;
  for (int i = 0; i < count; ++i) {
    // Shape rectangles are relative to the window's inside corner, the border lying at negative
    // coordinates.
    PixelRect part{rectangles[i].x + int64_t{window.borderWidth}, rectangles[i].y + int64_t{window.borderWidth},
                   rectangles[i].width, rectangles[i].height};
    part = intersect(part, whole);
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

}  // namespace

ComposedPicture composeWithout(X11CaptureSession& session, const PixelRect& area,
                               const std::set<std::string>& excludedIds) {
  if (area.empty() || excludedIds.empty()) return {ComposeOutcome::NothingToLeaveOut, std::nullopt};
  std::vector<TopLevelWindow> windows = listTopLevelWindows(session);
  std::vector<bool> leaveOut = windowsToLeaveOut(windows, excludedIds);
  bool anyShown = false;
  for (size_t i = 0; i < windows.size(); ++i) {
    if (leaveOut[i] && !intersect(windows[i].outer, area).empty()) anyShown = true;
  }
  if (!anyShown) return {ComposeOutcome::NothingToLeaveOut, std::nullopt};
  auto rootFormat = session.pixelFormat(session.rootDepth());
  if (!session.windowsRedirected() || !rootFormat) return {ComposeOutcome::Failed, std::nullopt};

  auto background = rootBackground(session, area, *rootFormat);
  if (!background) return {ComposeOutcome::Failed, std::nullopt};
  Canvas canvas(area.width, area.height);
  canvas.paint(*background, 0, 0, false);
  // Each read lands in the session's one shared-memory segment, which is free again once the
  // picture read before has been painted and let go.
  background.reset();

  xcb_connection_t* connection = session.connection();
  for (size_t i = 0; i < windows.size(); ++i) {
    const TopLevelWindow& window = windows[i];
    const PixelRect read = pixmapPartIn(window.outer, area);
    if (leaveOut[i] || read.empty()) continue;
    auto format = session.pixelFormat(window.depth, window.visual);
    if (!format) continue;
    // The window's pixmap holds its whole content, border included, also where other windows
    // cover it; a window that vanished since the scan simply yields no image.
    xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_composite_name_window_pixmap(connection, window.window, pixmap);
    auto content = readDrawable(session, pixmap, read, *format, true);
    xcb_free_pixmap(connection, pixmap);
    if (!content) continue;
    paintWindow(canvas, area, window.outer, read, *content, shownParts(session, window), window.depth == 32);
  }
  if (!session.healthy()) return {ComposeOutcome::Failed, std::nullopt};
  return {ComposeOutcome::Composed, std::move(canvas).toImage()};
}

}  // namespace deskhand::platform::linuxdesk::x11
