#pragma once
// One private connection to the session bus, used by one thread at a time (the GNOME worker's).
// Only the session bus that DBUS_SESSION_BUS_ADDRESS names (without it, the `bus` socket in
// XDG_RUNTIME_DIR, as libdbus would take) is reached, and only when it is a
// local socket (`unix:` with a path or an abstract name) whose other end runs as our user: libdbus
// would act on any transport an address names (`unixexec:` starts a program, `tcp:` reaches other
// machines, `autolaunch:` starts a bus). Every call is bounded by a deadline; messages that are
// not answers (signals) wait in the connection's queue until the owner takes them.

#include <dbus/dbus.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "deskhand/platform/linux/gnome/dbus_owned.h"

namespace deskhand::platform::linuxdesk::gnome {

using Deadline = std::chrono::steady_clock::time_point;

// True when `address` is one or more ';'-separated entries, each `unix:` with exactly one of
// `path=` or `abstract=` (not empty) and nothing else but an optional `guid=`. Parsed by libdbus
// itself, so escapes are read as the connection would read them.
bool isLocalSocketAddress(std::string_view address);

class DbusLink {
 public:
  // Connects to the session bus and registers on it. Null when the address is missing or not a
  // local socket, the socket's owner is another user, or the bus does not answer by `deadline`.
  static std::unique_ptr<DbusLink> openSessionBus(Deadline deadline);

  // False once the bus connection is lost; it never comes back.
  bool connected() const;
  const std::string& uniqueName() const { return uniqueName_; }

  // Sends `message` (a method call) and waits for its answer. Null on an error answer, when
  // the deadline passes, or when the connection is lost; `unanswered` (when given) tells the
  // last two apart from an error answer.
  DbusMessagePtr call(DbusMessagePtr message, Deadline deadline, bool* unanswered = nullptr);
  // The next queued message that is not an answer, reading the socket until one comes, the
  // deadline passes, or `wakeFd` (when not -1) is readable; null then.
  DbusMessagePtr nextMessage(Deadline deadline, int wakeFd = -1);

  // Asks the bus to route the signals `rule` matches to us.
  bool addMatch(const std::string& rule, Deadline deadline);
  // The unique name owning `name` on the bus; absent when it has no owner or the bus does not
  // answer.
  std::optional<std::string> nameOwner(const std::string& name, Deadline deadline);

  DBusConnection* raw() const { return connection_.get(); }

 private:
  explicit DbusLink(DbusConnectionPtr connection) : connection_(std::move(connection)) {}

  DbusConnectionPtr connection_;
  std::string uniqueName_;
};

// A method call to `destination`; null only when out of memory.
DbusMessagePtr methodCall(const std::string& destination, const std::string& path, const char* interface,
                          const char* method);

// Milliseconds left until `deadline` for libdbus's timeouts, at least 1; 0 when it has passed.
int millisLeft(Deadline deadline);

}  // namespace deskhand::platform::linuxdesk::gnome
