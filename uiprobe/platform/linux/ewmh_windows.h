#pragma once
// The application windows of the X desktop as the window manager publishes them (EWMH): which
// process owns each, its class, title and GTK application id, and which one is active.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uiprobe/platform/linux/x11_connection.h"

namespace uiprobe::platform::linuxdesk {

struct ClientWindow {
  Window window = None;
  std::optional<int32_t> pid;                // _NET_WM_PID
  std::optional<std::string> className;      // WM_CLASS class ("Gtk3-widget-factory")
  std::optional<std::string> title;          // _NET_WM_NAME, else WM_NAME
  std::optional<std::string> applicationId;  // _GTK_APPLICATION_ID ("org.gtk.WidgetFactory")
};

class EwmhWindows {
 public:
  explicit EwmhWindows(X11Connection& x11) : x11_(x11) {}

  // The managed windows in _NET_CLIENT_LIST order; without a window manager, the root's
  // children that carry a WM_CLASS. Read once per run.
  const std::vector<ClientWindow>& clients();

  // The pid owning the active window (_NET_ACTIVE_WINDOW), else the window holding the input
  // focus; each walked up to the nearest window that names its pid.
  std::optional<int32_t> activePid();

  // The first of `pid`'s windows that has the field, in client order.
  std::optional<std::string> classNameOf(int32_t pid);
  std::optional<std::string> titleOf(int32_t pid);
  std::optional<std::string> applicationIdOf(int32_t pid);

 private:
  ClientWindow describe(Window window);
  std::optional<int32_t> pidAtOrAbove(Window window);

  X11Connection& x11_;
  std::optional<std::vector<ClientWindow>> clients_;
};

}  // namespace uiprobe::platform::linuxdesk
