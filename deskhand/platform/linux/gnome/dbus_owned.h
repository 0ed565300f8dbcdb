#pragma once
// Owning pointers for the handles of the GNOME backend: each frees its handle the one right way
// on every path.

#include <dbus/dbus.h>

#include <memory>
#include <utility>

#include "deskhand/platform/linux/unique_fd.h"

namespace deskhand::platform::linuxdesk::gnome {

struct DbusMessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using DbusMessagePtr = std::unique_ptr<DBusMessage, DbusMessageUnref>;

// A private connection (dbus_connection_open_private): closed before its last reference goes.
struct DbusPrivateConnectionClose {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using DbusConnectionPtr = std::unique_ptr<DBusConnection, DbusPrivateConnectionClose>;

// A DBusError that frees what it holds.
class DbusErrorHolder {
 public:
  DbusErrorHolder() { dbus_error_init(&error_); }
  ~DbusErrorHolder() { dbus_error_free(&error_); }
  DbusErrorHolder(const DbusErrorHolder&) = delete;
  DbusErrorHolder& operator=(const DbusErrorHolder&) = delete;
  DBusError* get() { return &error_; }
  bool isSet() const { return dbus_error_is_set(&error_); }

 private:
  DBusError error_;
};

}  // namespace deskhand::platform::linuxdesk::gnome
