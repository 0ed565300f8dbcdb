#include "uiprobe/platform/linux/accessibility_bus.h"

#include "uiprobe/platform/linux/dbus_address_filter.h"

#include <dbus/dbus.h>

#include <cstdlib>

#include "uiprobe/platform/linux/owned.h"

namespace uiprobe::platform::linuxdesk {
namespace {

std::optional<std::string> fromEnvironment() {
  const char* address = std::getenv("AT_SPI_BUS_ADDRESS");
  if (!address || !*address) return std::nullopt;
  return std::string(address);
}

std::optional<std::string> fromRootWindow(X11Connection& x11) {
  if (!x11.display()) return std::nullopt;
  return x11.text(x11.root(), x11.atom("AT_SPI_BUS"));
}

// One method call without arguments, bounded by the timeout; the reply or null.
DbusMessagePtr callBounded(DBusConnection* connection, const char* destination, const char* path, const char* interface,
                           const char* method, int timeoutMs) {
  DbusMessagePtr call(dbus_message_new_method_call(destination, path, interface, method));
  if (!call) return nullptr;
  DBusError error;
  dbus_error_init(&error);
  DbusMessagePtr reply(dbus_connection_send_with_reply_and_block(connection, call.get(), timeoutMs, &error));
  dbus_error_free(&error);
  return reply;
}

std::optional<std::string> fromSessionBus(int timeoutMs) {
  const char* sessionAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!sessionAddress || !*sessionAddress) return std::nullopt;
  // Local sockets only: an autolaunch address would start a bus of its own.
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = openLocalConnection(sessionAddress, &error);
  dbus_error_free(&error);
  if (!connection) return std::nullopt;
  dbus_connection_set_exit_on_disconnect(connection, FALSE);

  std::optional<std::string> address;
  // NOTE: dbus_bus_register would wait with libdbus's default 25 s; the Hello sent by hand
  // keeps the timeout.
  if (callBounded(connection, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello", timeoutMs)) {
    if (DbusMessagePtr reply =
            callBounded(connection, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", timeoutMs)) {
      const char* text = nullptr;
      DBusError argsError;
      dbus_error_init(&argsError);
      if (dbus_message_get_args(reply.get(), &argsError, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text && *text) {
        address = std::string(text);
      }
      dbus_error_free(&argsError);
    }
  }
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  return address;
}

// An address from a source anyone may write to counts only when it names local sockets.
std::optional<std::string> localOnly(std::optional<std::string> address) {
  if (address && isLocalSocketAddress(*address)) return address;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> findAccessibilityBus(X11Connection& x11, int timeoutMs) {
  if (auto address = localOnly(fromEnvironment())) return address;
  if (auto address = localOnly(fromRootWindow(x11))) return address;
  return localOnly(fromSessionBus(timeoutMs));
}

}  // namespace uiprobe::platform::linuxdesk
