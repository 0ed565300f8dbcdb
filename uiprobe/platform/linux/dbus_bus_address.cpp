#include "uiprobe/platform/linux/dbus_bus_address.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

#include "uiprobe/platform/linux/dbus_pipeline.h"

namespace uiprobe::platform::linuxdesk::dbus {
namespace {

constexpr uint64_t SESSION_CALL_TIMEOUT_NS = 250'000'000;

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> addressFromSessionBus(const std::function<uint64_t()>& now, uint64_t deadlineNs) {
  auto sessionAddress = environmentValue("DBUS_SESSION_BUS_ADDRESS");
  if (!sessionAddress) return std::nullopt;
  auto connection = DbusConnection::open(*sessionAddress);
  if (!connection) return std::nullopt;
  DbusPipeline session(std::move(connection), {4, SESSION_CALL_TIMEOUT_NS}, now);

  // The bus daemon wants Hello before anything else; its reply is not needed.
  auto hello = methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
  auto getAddress = methodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
  if (!hello || !getAddress) return std::nullopt;
  bool answered = false;
  std::optional<std::string> address;
  session.submit({0}, std::move(*hello), [](DBusMessage*) {});
  session.submit({1}, std::move(*getAddress), [&](DBusMessage* reply) {
    answered = true;
    address = readString(reply);
  });
  session.runUntil([&] { return answered; }, deadlineNs);
  if (address && address->empty()) return std::nullopt;
  return address;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

std::optional<std::string> addressFromRootWindow() {
  if (!environmentValue("DISPLAY")) return std::nullopt;
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return std::nullopt;
  const Atom property = XInternAtom(display.get(), "AT_SPI_BUS", True);
  if (property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), property, 0, 4096, False,
                                        XA_STRING, &type, &format, &count, &remaining, &data);
  std::optional<std::string> address;
  if (status == Success && data != nullptr && type == XA_STRING && format == 8 && count > 0) {
    address = std::string(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return address;
}

}  // namespace

std::optional<std::string> accessibilityBusAddress(const std::function<uint64_t()>& now, uint64_t deadlineNs) {
  if (auto address = environmentValue("AT_SPI_BUS_ADDRESS")) return address;
  if (auto address = addressFromSessionBus(now, deadlineNs)) return address;
  return addressFromRootWindow();
}

}  // namespace uiprobe::platform::linuxdesk::dbus
