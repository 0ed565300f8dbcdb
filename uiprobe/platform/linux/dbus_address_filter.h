#pragma once
// Which D-Bus addresses uiprobe connects to. Addresses reach it from places any local program
// can write (the AT_SPI_BUS root-window property, an application's GetApplicationBusAddress
// answer, the environment), and libdbus acts on every transport it knows: `unixexec:` starts
// the program it names, `tcp:` reaches other machines, `autolaunch:` starts a bus. Only local
// sockets are connected to; anything else is treated as if no address had been given.

#include <dbus/dbus.h>

#include <string_view>

namespace uiprobe::platform::linuxdesk {

// True when `address` is one or more entries separated by ';', each of them `unix:` with
// exactly one of `path=` or `abstract=` and nothing else but an optional `guid=`. Parsed by
// libdbus itself (dbus_parse_address), so escapes are read as the connection would read them.
bool isLocalSocketAddress(std::string_view address);

// The one way uiprobe opens a connection: refuses addresses that are not local sockets, opens
// the rest with `open` (dbus_connection_open_private, or the libdbus function an interposer
// stands in for), and closes again any connection whose peer is not a process of our own user
// (the socket's peer credentials, read before a byte is exchanged). Null, with `error` set
// when one is given, on refusal or failure.
using ConnectionOpener = DBusConnection* (*)(const char* address, DBusError* error);
DBusConnection* openLocalConnection(const char* address, DBusError* error,
                                    ConnectionOpener open = &dbus_connection_open_private);

}  // namespace uiprobe::platform::linuxdesk
