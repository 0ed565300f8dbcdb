#include "uiprobe/platform/linux/dbus_connection.h"

#include "uiprobe/platform/linux/dbus_address_filter.h"

namespace uiprobe::platform::linuxdesk::dbus {

std::unique_ptr<DbusConnection> DbusConnection::open(const std::string& address) {
  if (address.empty()) return nullptr;
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = openLocalConnection(address.c_str(), &error);
  dbus_error_free(&error);
  if (connection == nullptr) return nullptr;
  // A vanished peer must end the run's reads, never the process.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  return std::unique_ptr<DbusConnection>(new DbusConnection(connection));
}

DbusConnection::~DbusConnection() {
  dbus_connection_close(connection_);
  dbus_connection_unref(connection_);
}

std::optional<uint32_t> DbusConnection::send(DBusMessage* message) {
  if (!dbus_connection_get_is_connected(connection_)) return std::nullopt;
  dbus_uint32_t serial = 0;
  if (!dbus_connection_send(connection_, message, &serial)) return std::nullopt;
  return serial;
}

bool DbusConnection::readWrite(int timeoutMs) {
  return dbus_connection_read_write(connection_, timeoutMs < 0 ? 0 : timeoutMs) != FALSE;
}

MessagePtr DbusConnection::pop() { return MessagePtr(dbus_connection_pop_message(connection_)); }

bool DbusConnection::isConnected() const { return dbus_connection_get_is_connected(connection_) != FALSE; }

}  // namespace uiprobe::platform::linuxdesk::dbus
