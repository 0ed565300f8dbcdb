#include "uiprobe/platform/linux/ewmh_windows.h"

#include <X11/Xatom.h>

namespace uiprobe::platform::linuxdesk {
namespace {

// A focus chain deeper than this is not a real window tree.
constexpr int MAX_ANCESTORS = 64;

std::optional<int32_t> validPid(std::optional<uint32_t> raw) {
  if (!raw || *raw == 0 || *raw > static_cast<uint32_t>(INT32_MAX)) return std::nullopt;
  return static_cast<int32_t>(*raw);
}

}  // namespace

ClientWindow EwmhWindows::describe(Window window) {
  ClientWindow client;
  client.window = window;
  client.pid = validPid(x11_.cardinal(window, x11_.atom("_NET_WM_PID")));
  if (auto names = x11_.wmClass(window); names && !names->second.empty()) {
    client.className = names->second;
  }
  client.title = x11_.text(window, x11_.atom("_NET_WM_NAME"));
  if (!client.title) client.title = x11_.text(window, XA_WM_NAME);
  client.applicationId = x11_.text(window, x11_.atom("_GTK_APPLICATION_ID"));
  return client;
}

const std::vector<ClientWindow>& EwmhWindows::clients() {
  if (clients_) return *clients_;
  clients_.emplace();
  if (!x11_.display()) return *clients_;
  std::vector<Window> windows = x11_.windowList(x11_.root(), x11_.atom("_NET_CLIENT_LIST"));
  bool managed = !windows.empty();
  if (!managed) windows = x11_.rootChildren();
  for (Window window : windows) {
    ClientWindow client = describe(window);
    if (managed || client.className) clients_->push_back(std::move(client));
  }
  return *clients_;
}

std::optional<int32_t> EwmhWindows::pidAtOrAbove(Window window) {
  Atom pidAtom = x11_.atom("_NET_WM_PID");
  Window root = x11_.root();
  for (int depth = 0; depth < MAX_ANCESTORS && window != None && window != root; ++depth) {
    if (auto pid = validPid(x11_.cardinal(window, pidAtom))) return pid;
    auto up = x11_.parent(window);
    if (!up) break;
    window = *up;
  }
  return std::nullopt;
}

std::optional<int32_t> EwmhWindows::activePid() {
  Display* display = x11_.display();
  if (!display) return std::nullopt;
  if (auto active = x11_.windowId(x11_.root(), x11_.atom("_NET_ACTIVE_WINDOW"))) {
    if (auto pid = pidAtOrAbove(*active)) return pid;
  }
  Window focus = None;
  int revertTo = 0;
  XGetInputFocus(display, &focus, &revertTo);
  if (focus == None || focus == PointerRoot) return std::nullopt;
  return pidAtOrAbove(focus);
}

std::optional<std::string> EwmhWindows::classNameOf(int32_t pid) {
  for (const ClientWindow& client : clients()) {
    if (client.pid == pid && client.className) return client.className;
  }
  return std::nullopt;
}

std::optional<std::string> EwmhWindows::titleOf(int32_t pid) {
  for (const ClientWindow& client : clients()) {
    if (client.pid == pid && client.title) return client.title;
  }
  return std::nullopt;
}

std::optional<std::string> EwmhWindows::applicationIdOf(int32_t pid) {
  for (const ClientWindow& client : clients()) {
    if (client.pid == pid && client.applicationId) return client.applicationId;
  }
  return std::nullopt;
}

}  // namespace uiprobe::platform::linuxdesk
