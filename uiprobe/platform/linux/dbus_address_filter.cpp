#include "uiprobe/platform/linux/dbus_address_filter.h"

#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>
#include <string_view>

namespace uiprobe::platform::linuxdesk {
namespace {

bool isLocalSocketEntry(DBusAddressEntry* entry) {
  const char* method = dbus_address_entry_get_method(entry);
  if (!method || std::string_view(method) != "unix") return false;
  const char* path = dbus_address_entry_get_value(entry, "path");
  const char* abstract = dbus_address_entry_get_value(entry, "abstract");
  if ((path != nullptr) == (abstract != nullptr)) return false;
  const char* socket = path ? path : abstract;
  return *socket != 0;
}

// The keys of every entry as written. libdbus keeps keys it does not know (and acts on tmpdir,
// dir and runtime when listening) without a way to list them, so the text, whose syntax libdbus
// has already accepted, is scanned for them; values are escaped, so ',' '=' ';' only separate.
bool onlyKnownKeys(std::string_view address) {
  size_t start = 0;
  while (start <= address.size()) {
    size_t end = address.find(';', start);
    if (end == std::string_view::npos) end = address.size();
    std::string_view entry = address.substr(start, end - start);
    if (!entry.empty()) {
      const size_t colon = entry.find(':');
      if (colon == std::string_view::npos) return false;
      std::string_view pairs = entry.substr(colon + 1);
      std::set<std::string_view> seen;
      size_t from = 0;
      while (from < pairs.size()) {
        size_t comma = pairs.find(',', from);
        if (comma == std::string_view::npos) comma = pairs.size();
        std::string_view pair = pairs.substr(from, comma - from);
        std::string_view key = pair.substr(0, pair.find('='));
        if (key != "path" && key != "abstract" && key != "guid") return false;
        if (!seen.insert(key).second) return false;  // which of two values counts is libdbus's guess
        from = comma + 1;
      }
    }
    start = end + 1;
  }
  return true;
}

// Whether the process at the other end of the connection's socket runs as our user.
bool peerIsOurUser(DBusConnection* connection) {
  int fd = -1;
  if (!dbus_connection_get_socket(connection, &fd) || fd < 0) return false;
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials) {
    return false;
  }
  return credentials.uid == getuid();
}

void refuse(DBusError* error, const char* why) {
  if (error && !dbus_error_is_set(error)) dbus_set_error_const(error, DBUS_ERROR_BAD_ADDRESS, why);
}

}  // namespace

bool isLocalSocketAddress(std::string_view address) {
  if (address.empty() || address.find('\0') != std::string_view::npos) return false;
  const std::string text(address);
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  DBusError error;
  dbus_error_init(&error);
  if (!dbus_parse_address(text.c_str(), &entries, &count, &error)) {
    dbus_error_free(&error);
    return false;
  }
  bool local = count > 0;
  for (int i = 0; i < count && local; ++i) local = isLocalSocketEntry(entries[i]);
  dbus_address_entries_free(entries);
  return local && onlyKnownKeys(address);
}

DBusConnection* openLocalConnection(const char* address, DBusError* error, ConnectionOpener open) {
  if (!address || !isLocalSocketAddress(address)) {
    refuse(error, "only local socket addresses are connected to");
    return nullptr;
  }
  DBusConnection* connection = open(address, error);
  if (!connection) return nullptr;
  if (!peerIsOurUser(connection)) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    refuse(error, "the socket's owner is another user");
    return nullptr;
  }
  return connection;
}

}  // namespace uiprobe::platform::linuxdesk
