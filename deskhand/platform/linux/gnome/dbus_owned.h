#pragma once
// Owning pointers for the handles of the GNOME backend: each frees its handle the one right way
// on every path.

#include <dbus/dbus.h>
#include <unistd.h>

#include <memory>
#include <utility>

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

// A file descriptor of ours (from a message, a pipe).
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace deskhand::platform::linuxdesk::gnome
