#pragma once
// The run's one connection to the X server, opened on first use, and typed reads of window
// properties. X errors (a window destroyed while it is read) make a read come back empty, and a
// server that goes away makes every later read come back empty, instead of ending the process
// as Xlib's default handlers would.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uiprobe::platform::linuxdesk {

class X11Connection {
 public:
  X11Connection() = default;
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // The display named by DISPLAY, opened on the first call; null when there is none or the
  // connection was lost.
  Display* display();
  Window root();

  Atom atom(const char* name);

  // A CARDINAL or WINDOW property's first item.
  std::optional<uint32_t> cardinal(Window window, Atom property);
  std::optional<Window> windowId(Window window, Atom property);
  // A WINDOW list property (_NET_CLIENT_LIST), in order; empty when absent.
  std::vector<Window> windowList(Window window, Atom property);
  // A STRING or UTF8_STRING property as bytes, up to its first NUL; absent when missing or empty.
  std::optional<std::string> text(Window window, Atom property);
  // WM_CLASS: the instance and the class names, either possibly empty.
  std::optional<std::pair<std::string, std::string>> wmClass(Window window);
  // The window's parent, or nothing at the root or on error.
  std::optional<Window> parent(Window window);
  // The root's direct children, bottom to top.
  std::vector<Window> rootChildren();

 private:
  // Raw bytes of a property of 8-bit or 32-bit items; for 32-bit formats each item is
  // widened to a long by Xlib.
  std::optional<std::vector<unsigned char>> rawProperty(Window window, Atom property, int format, long maxItems);

  Display* display_ = nullptr;
  bool tried_ = false;
  bool dead_ = false;  // set by Xlib's I/O error exit handler
};

}  // namespace uiprobe::platform::linuxdesk
