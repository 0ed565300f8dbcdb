#pragma once
// The top-level windows as a picture is composed from them: the root's viewable children in
// stacking order, each with the application it belongs to. With a window manager the root's
// children are its frames; the application's own window (the one carrying WM_STATE) lies
// inside, and that is where the application's id is read, while the frame is what is painted.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "deskhand/platform/linux/x11_capture_pixels.h"
#include "deskhand/platform/linux/x11_capture_session.h"

namespace deskhand::platform::linuxdesk::x11 {

struct TopLevelWindow {
  xcb_window_t window = XCB_WINDOW_NONE;  // the root's child: what is painted
  xcb_window_t client = XCB_WINDOW_NONE;  // where the application's properties were read
  PixelRect outer;                        // root coordinates, border included
  uint16_t borderWidth = 0;
  uint8_t depth = 0;
  xcb_visualid_t visual = 0;
  // The application id (_GTK_APPLICATION_ID), else the WM_CLASS class, else empty.
  std::string applicationId;
  std::optional<uint32_t> pid;  // _NET_WM_PID, when the client sets it
};

// Viewable InputOutput children of the root, bottom first. Windows that vanish while they are
// read are left out. Bounded, so a server holding a huge number of windows cannot stall us.
std::vector<TopLevelWindow> listTopLevelWindows(X11CaptureSession& session);

}  // namespace deskhand::platform::linuxdesk::x11
