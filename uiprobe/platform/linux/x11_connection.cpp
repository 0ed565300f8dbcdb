#include "uiprobe/platform/linux/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

#include "uiprobe/platform/linux/bounded_call.h"
#include "uiprobe/platform/linux/owned.h"
#include "uiprobe/platform/linux/quiet_stderr.h"

namespace uiprobe::platform::linuxdesk {
namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// A lost connection: Xlib calls this first (its own prints a message to standard error), then
// the exit handler below.
int ignoreIOError(Display*) { return 0; }

// Xlib's default exits the process when the server goes away. Returning instead leaves the
// display marked dead: every later request on it fails at once, and the run prints what it
// read (libX11 >= 1.7; no longjmp out of Xlib).
void keepRunningOnIOError(Display*, void* dead) { *static_cast<bool*>(dead) = true; }

constexpr std::chrono::milliseconds OPEN_TIMEOUT{250};

// A property read never needs more than this many 32-bit items (a client list) or bytes.
constexpr long MAX_PROPERTY_ITEMS = 1 << 16;

}  // namespace

X11Connection::~X11Connection() {
  if (display_) XCloseDisplay(display_);
}

Display* X11Connection::display() {
  if (dead_) return nullptr;
  if (tried_) return display_;
  tried_ = true;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  XSetErrorHandler(ignoreXError);
  XSetIOErrorHandler(ignoreIOError);
  // NOTE: Xlib prints the server's refusal ("No protocol specified") on its own, and waits
  // without end for a server that is stopped.
  QuietStderr quiet;
  display_ = callWithin<Display*>(OPEN_TIMEOUT, [] { return XOpenDisplay(nullptr); }).value_or(nullptr);
  if (display_) XSetIOErrorExitHandler(display_, keepRunningOnIOError, &dead_);
  return display_;
}

Window X11Connection::root() { return display() ? DefaultRootWindow(display_) : None; }

Atom X11Connection::atom(const char* name) { return display() ? XInternAtom(display_, name, False) : None; }

std::optional<std::vector<unsigned char>> X11Connection::rawProperty(Window window, Atom property, int format,
                                                                     long maxItems) {
  if (!display() || window == None || property == None) return std::nullopt;
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long items = 0;
  unsigned long bytesAfter = 0;
  unsigned char* raw = nullptr;
  int status = XGetWindowProperty(display_, window, property, 0, maxItems, False, AnyPropertyType, &actualType,
                                  &actualFormat, &items, &bytesAfter, &raw);
  const XPtr<unsigned char> data(raw);
  std::optional<std::vector<unsigned char>> result;
  if (status == Success && data && actualType != None && actualFormat == format) {
    size_t itemSize = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    result.emplace(data.get(), data.get() + items * itemSize);
  }
  return result;
}

std::optional<uint32_t> X11Connection::cardinal(Window window, Atom property) {
  auto bytes = rawProperty(window, property, 32, 1);
  if (!bytes || bytes->size() < sizeof(long)) return std::nullopt;
  long value = 0;
  std::memcpy(&value, bytes->data(), sizeof(long));
  return static_cast<uint32_t>(value);
}

std::optional<Window> X11Connection::windowId(Window window, Atom property) {
  auto value = cardinal(window, property);
  if (!value || *value == None) return std::nullopt;
  return static_cast<Window>(*value);
}

std::vector<Window> X11Connection::windowList(Window window, Atom property) {
  std::vector<Window> windows;
  auto bytes = rawProperty(window, property, 32, MAX_PROPERTY_ITEMS);
  if (!bytes) return windows;
  size_t count = bytes->size() / sizeof(long);
  for (size_t i = 0; i < count; ++i) {
    long value = 0;
    std::memcpy(&value, bytes->data() + i * sizeof(long), sizeof(long));
    if (value != None) windows.push_back(static_cast<Window>(static_cast<uint32_t>(value)));
  }
  return windows;
}

std::optional<std::string> X11Connection::text(Window window, Atom property) {
  auto bytes = rawProperty(window, property, 8, MAX_PROPERTY_ITEMS);
  if (!bytes) return std::nullopt;
  std::string value(bytes->begin(), bytes->end());
  value = value.substr(0, value.find('\0'));
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<std::pair<std::string, std::string>> X11Connection::wmClass(Window window) {
  auto bytes = rawProperty(window, XA_WM_CLASS, 8, MAX_PROPERTY_ITEMS);
  if (!bytes) return std::nullopt;
  std::string value(bytes->begin(), bytes->end());
  size_t split = value.find('\0');
  std::string instance = value.substr(0, split);
  std::string className;
  if (split != std::string::npos) {
    className = value.substr(split + 1);
    className = className.substr(0, className.find('\0'));
  }
  return std::make_pair(instance, className);
}

std::optional<Window> X11Connection::parent(Window window) {
  if (!display() || window == None) return std::nullopt;
  Window rootWindow = None;
  Window parentWindow = None;
  Window* children = nullptr;
  unsigned int count = 0;
  Status ok = XQueryTree(display_, window, &rootWindow, &parentWindow, &children, &count);
  const XPtr<Window> ownedChildren(children);
  if (!ok || parentWindow == None || window == rootWindow) return std::nullopt;
  return parentWindow;
}

std::vector<Window> X11Connection::rootChildren() {
  std::vector<Window> windows;
  if (!display()) return windows;
  Window rootWindow = None;
  Window parentWindow = None;
  Window* children = nullptr;
  unsigned int count = 0;
  const bool ok = XQueryTree(display_, root(), &rootWindow, &parentWindow, &children, &count);
  const XPtr<Window> ownedChildren(children);
  if (ok && children) windows.assign(children, children + count);
  return windows;
}

}  // namespace uiprobe::platform::linuxdesk
