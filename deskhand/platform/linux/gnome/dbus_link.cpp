#include "deskhand/platform/linux/gnome/dbus_link.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

constexpr const char* BUS_NAME = "org.freedesktop.DBus";
constexpr const char* BUS_PATH = "/org/freedesktop/DBus";
constexpr const char* BUS_INTERFACE = "org.freedesktop.DBus";

bool isLocalSocketEntry(DBusAddressEntry* entry) {
  const char* method = dbus_address_entry_get_method(entry);
  if (!method || std::string_view(method) != "unix") return false;
  const char* path = dbus_address_entry_get_value(entry, "path");
  const char* abstract = dbus_address_entry_get_value(entry, "abstract");
  if ((path != nullptr) == (abstract != nullptr)) return false;
  return *(path ? path : abstract) != 0;
}

// libdbus keeps keys it does not know without a way to list them, so the text (whose syntax
// libdbus has accepted) is scanned for them: only path, abstract and guid, each once per entry.
bool onlyKnownKeys(std::string_view address) {
  size_t start = 0;
  while (start <= address.size()) {
    size_t end = std::min(address.find(';', start), address.size());
    const std::string_view entry = address.substr(start, end - start);
    if (!entry.empty()) {
      const size_t colon = entry.find(':');
      if (colon == std::string_view::npos) return false;
      std::set<std::string_view> seen;
      std::string_view pairs = entry.substr(colon + 1);
      while (!pairs.empty()) {
        const size_t comma = std::min(pairs.find(','), pairs.size());
        const std::string_view key = pairs.substr(0, std::min(pairs.find('='), comma));
        if ((key != "path" && key != "abstract" && key != "guid") || !seen.insert(key).second) return false;
        pairs.remove_prefix(std::min(comma + 1, pairs.size()));
      }
    }
    start = end + 1;
  }
  return true;
}

bool peerIsOurUser(DBusConnection* connection) {
  int fd = -1;
  if (!dbus_connection_get_socket(connection, &fd) || fd < 0) return false;
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) return false;
  return credentials.uid == getuid();
}

// DBUS_SESSION_BUS_ADDRESS, else the bus a user manager keeps in the runtime folder (where
// libdbus itself would look).
std::optional<std::string> sessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return std::string(address);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || *runtime != '/') return std::nullopt;
  std::unique_ptr<char, decltype(&dbus_free)> escaped(
      dbus_address_escape_value((std::string(runtime) + "/bus").c_str()), &dbus_free);
  if (!escaped) return std::nullopt;
  return "unix:path=" + std::string(escaped.get());
}

bool isAnswer(DBusMessage* message) {
  const int type = dbus_message_get_type(message);
  return type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR;
}

}  // namespace

bool isLocalSocketAddress(std::string_view address) {
  if (address.empty() || address.find('\0') != std::string_view::npos) return false;
  const std::string text(address);
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  DbusErrorHolder error;
  if (!dbus_parse_address(text.c_str(), &entries, &count, error.get())) return false;
  bool local = count > 0;
  for (int i = 0; i < count && local; ++i) local = isLocalSocketEntry(entries[i]);
  dbus_address_entries_free(entries);
  return local && onlyKnownKeys(address);
}

int millisLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(left.count(), 60'000));
}

DbusMessagePtr methodCall(const std::string& destination, const std::string& path, const char* interface,
                          const char* method) {
  return DbusMessagePtr(dbus_message_new_method_call(destination.c_str(), path.c_str(), interface, method));
}

std::unique_ptr<DbusLink> DbusLink::openSessionBus(Deadline deadline) {
  const std::optional<std::string> address = sessionBusAddress();
  if (!address || !isLocalSocketAddress(*address)) return nullptr;
  DbusErrorHolder error;
  DbusConnectionPtr connection(dbus_connection_open_private(address->c_str(), error.get()));
  if (!connection) return nullptr;
  dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
  if (!peerIsOurUser(connection.get())) return nullptr;
  std::unique_ptr<DbusLink> link(new DbusLink(std::move(connection)));
  // Hello by hand: dbus_bus_register would wait for the answer without a bound.
  DbusMessagePtr reply = link->call(methodCall(BUS_NAME, BUS_PATH, BUS_INTERFACE, "Hello"), deadline);
  const char* name = nullptr;
  if (!reply || !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
    return nullptr;
  }
  if (!dbus_bus_set_unique_name(link->raw(), name)) return nullptr;
  link->uniqueName_ = name;
  return link;
}

bool DbusLink::connected() const { return dbus_connection_get_is_connected(connection_.get()); }

DbusMessagePtr DbusLink::call(DbusMessagePtr message, Deadline deadline, bool* unanswered) {
  if (unanswered) *unanswered = true;
  const int timeout = millisLeft(deadline);
  if (!message || timeout == 0 || !connected()) return nullptr;
  DbusErrorHolder error;
  DbusMessagePtr reply(
      dbus_connection_send_with_reply_and_block(connection_.get(), message.get(), timeout, error.get()));
  if (unanswered) {
    *unanswered = !reply && (!connected() || dbus_error_has_name(error.get(), DBUS_ERROR_NO_REPLY) ||
                             dbus_error_has_name(error.get(), DBUS_ERROR_TIMEOUT));
  }
  return reply;
}

DbusMessagePtr DbusLink::nextMessage(Deadline deadline, int wakeFd) {
  for (;;) {
    while (DBusMessage* raw = dbus_connection_pop_message(connection_.get())) {
      DbusMessagePtr message(raw);
      // Answers that come after their call gave up are of no use to anyone.
      if (!isAnswer(message.get())) return message;
    }
    const int timeout = millisLeft(deadline);
    int fd = -1;
    if (timeout == 0 || !connected() || !dbus_connection_get_unix_fd(connection_.get(), &fd)) return nullptr;
    // Write what is queued first, then wait for the socket or the wake-up.
    dbus_connection_read_write(connection_.get(), 0);
    if (dbus_connection_get_dispatch_status(connection_.get()) == DBUS_DISPATCH_DATA_REMAINS) continue;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeout);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      dbus_connection_read_write(connection_.get(), 0);
      continue;
    }
    if (ready > 0 && wakeFd >= 0 && (fds[1].revents & POLLIN)) return nullptr;
  }
}

bool DbusLink::addMatch(const std::string& rule, Deadline deadline) {
  DbusMessagePtr message = methodCall(BUS_NAME, BUS_PATH, BUS_INTERFACE, "AddMatch");
  const char* text = rule.c_str();
  if (!message || !dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) return false;
  return call(std::move(message), deadline) != nullptr;
}

std::optional<std::string> DbusLink::nameOwner(const std::string& name, Deadline deadline) {
  DbusMessagePtr message = methodCall(BUS_NAME, BUS_PATH, BUS_INTERFACE, "GetNameOwner");
  const char* text = name.c_str();
  if (!message || !dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  DbusMessagePtr reply = call(std::move(message), deadline);
  const char* owner = nullptr;
  if (!reply || !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  return std::string(owner);
}

}  // namespace deskhand::platform::linuxdesk::gnome
