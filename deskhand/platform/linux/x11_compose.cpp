#include "deskhand/platform/linux/x11_compose.h"

#include <xcb/composite.h>

#include <vector>

#include "deskhand/platform/linux/x11_compose_windows.h"

namespace deskhand::platform::x11 {
namespace {

std::vector<bool> windowsToLeaveOut(const std::vector<TopLevelWindow>& windows,
                                    const std::set<std::string>& excludedIds) {
  std::set<uint32_t> excludedPids;
  for (const auto& window : windows) {
    if (excludedIds.contains(window.applicationId) && window.pid) excludedPids.insert(*window.pid);
  }
  std::vector<bool> leaveOut;
  for (const auto& window : windows) {
    leaveOut.push_back(excludedIds.contains(window.applicationId) ||
                       (window.pid && excludedPids.contains(*window.pid)));
  }
  return leaveOut;
}

// The root's background over `area`, as it shows where no window covers it. The root keeps no
// picture of the parts its children cover, so a window that shows its parent's background
// (ParentRelative) is slipped in below every other window for a moment: it looks exactly like
// the root, and being redirected it holds the whole background in its pixmap.
std::optional<Image> rootBackground(X11CaptureSession& session, const PixelRect& area, const PixelFormat& format) {
  xcb_connection_t* connection = session.connection();
  xcb_window_t backdrop = xcb_generate_id(connection);
  uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, backdrop, session.root(), static_cast<int16_t>(area.x),
                    static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
                    static_cast<uint16_t>(area.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
  // Lowered before it is mapped, so it never shows above anything.
  uint32_t below[] = {XCB_STACK_MODE_BELOW};
  xcb_configure_window(connection, backdrop, XCB_CONFIG_WINDOW_STACK_MODE, below);
  xcb_map_window(connection, backdrop);
  auto background = readDrawable(session, backdrop, PixelRect{0, 0, area.width, area.height}, format, true);
  xcb_destroy_window(connection, backdrop);
  return background;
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
    PixelRect visible = intersect(window.outer, area);
    if (leaveOut[i] || visible.empty()) continue;
    auto format = session.pixelFormat(window.depth, window.visual);
    if (!format) continue;
    // The window's pixmap holds its whole content, border included, also where other windows
    // cover it; a window that vanished since the scan simply yields no image.
    xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_composite_name_window_pixmap(connection, window.window, pixmap);
    auto content = readDrawable(session, pixmap,
                                PixelRect{visible.x - window.outer.x, visible.y - window.outer.y, visible.width,
                                          visible.height},
                                *format, true);
    xcb_free_pixmap(connection, pixmap);
    if (content) canvas.paint(*content, visible.x - area.x, visible.y - area.y, window.depth == 32);
  }
  if (!session.healthy()) return {ComposeOutcome::Failed, std::nullopt};
  return {ComposeOutcome::Composed, std::move(canvas).toImage()};
}

}  // namespace deskhand::platform::x11
