// Linked into uiprobe-atspi only. libatspi opens connections of its own with libdbus: to the
// accessibility bus (at the address uiprobe has already checked and handed it through
// AT_SPI_BUS_ADDRESS) and to every application's own socket, at whatever address the
// application's GetApplicationBusAddress answer names, unchecked. An executable's definition
// of a function comes before the shared library's for every caller in the process, so these two
// stand in for libdbus's and let only local sockets of our own user through (see
// dbus_address_filter.h). A refused application is then read through the accessibility bus,
// as libatspi does when the socket cannot be opened.
#include <dbus/dbus.h>
#include <dlfcn.h>

#include "uiprobe/platform/linux/dbus_address_filter.h"

namespace {

using uiprobe::platform::linuxdesk::ConnectionOpener;

ConnectionOpener libdbusFunction(const char* name) {
  return reinterpret_cast<ConnectionOpener>(dlsym(RTLD_NEXT, name));
}

DBusConnection* openGuarded(const char* name, const char* address, DBusError* error) {
  ConnectionOpener open = libdbusFunction(name);
  if (!open) {
    if (error && !dbus_error_is_set(error)) dbus_set_error_const(error, DBUS_ERROR_FAILED, "libdbus not found");
    return nullptr;
  }
  return uiprobe::platform::linuxdesk::openLocalConnection(address, error, open);
}

}  // namespace

extern "C" DBusConnection* dbus_connection_open_private(const char* address, DBusError* error) {
  return openGuarded("dbus_connection_open_private", address, error);
}

extern "C" DBusConnection* dbus_connection_open(const char* address, DBusError* error) {
  return openGuarded("dbus_connection_open", address, error);
}
