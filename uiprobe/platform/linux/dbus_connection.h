#pragma once
// One private libdbus connection, used without a main loop: the pipeline above it sends,
// waits on the socket with a timeout and pops whatever arrived.

#include <dbus/dbus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "uiprobe/platform/linux/dbus_message.h"

namespace uiprobe::platform::linuxdesk::dbus {

class DbusConnection {
 public:
  // Connects to `address` (a D-Bus address such as unix:path=...). Connecting to a local socket
  // does not wait for the peer: authentication proceeds with the first reads and writes, so a
  // stopped peer cannot block here. Nothing when the address is unusable, is not a local
  // socket, or its socket belongs to another user (see dbus_address_filter.h).
  static std::unique_ptr<DbusConnection> open(const std::string& address);
  ~DbusConnection();
  DbusConnection(const DbusConnection&) = delete;
  DbusConnection& operator=(const DbusConnection&) = delete;

  // Queues a message for sending; its serial, or nothing when the connection is gone.
  std::optional<uint32_t> send(DBusMessage* message);
  // Reads and writes for up to `timeoutMs` (0: only what is ready now). False once the
  // connection is closed.
  bool readWrite(int timeoutMs);
  // The next received message, or null.
  MessagePtr pop();
  bool isConnected() const;

 private:
  explicit DbusConnection(DBusConnection* connection) : connection_(connection) {}
  DBusConnection* connection_;
};

}  // namespace uiprobe::platform::linuxdesk::dbus
