// Which D-Bus addresses uiprobe connects to, and the peer check on the socket it opens.
#include "uiprobe/platform/linux/dbus_address_filter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace uiprobe::platform::linuxdesk {
namespace {

struct AddressCase {
  const char* address;
  bool accepted;
};

// An address is a list of entries separated by semicolons, and it is accepted only if each
// non-empty entry names exactly one local socket, by path or by abstract name. The check runs on
// the whole list because a D-Bus client tries the entries in turn, and a later one could start a
// program or reach the network.
TEST(DbusAddressFilter, AcceptsOnlyLocalSocketsInEveryEntry) {
  const AddressCase cases[] = {
      {"unix:path=/run/user/1000/at-spi/bus", true},
      {"unix:path=/tmp/dbus-AbC,guid=0123456789abcdef0123456789abcdef", true},
      {"unix:abstract=/tmp/dbus-XyZ", true},
      {"unix:abstract=/tmp/dbus-XyZ,guid=0123456789abcdef0123456789abcdef", true},
      {"unix:path=/tmp/a%20b", true},                  // an escaped value
      {"unix:path=/tmp/one;unix:abstract=two", true},  // every entry local
      {"unix:path=/tmp/one;", true},                   // an empty last entry
      {"unixexec:path=/usr/bin/touch,argv0=touch,argv1=marker", false},
      {"unix:path=/tmp/one;unixexec:path=/usr/bin/touch", false},  // one bad entry spoils all
      {"unixexec:path=/usr/bin/touch;unix:path=/tmp/one", false},
      {"tcp:host=127.0.0.1,port=4444", false},
      {"nonce-tcp:host=localhost,port=4444,noncefile=/tmp/n", false},
      {"autolaunch:", false},
      {"autolaunch:scope=*user", false},
      {"launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", false},
      {"systemd:", false},
      {"unix:tmpdir=/tmp", false},  // listening addresses
      {"unix:dir=/tmp", false},
      {"unix:runtime=yes", false},
      {"unix:path=/tmp/a,abstract=b", false},    // two sockets at once
      {"unix:path=/tmp/a,exec=/bin/sh", false},  // a key nobody knows
      {"unix:path=", false},
      {"unix:", false},
      {"unix", false},
      {"", false},
      {";", false},
      {"path=/tmp/a", false},
      {"UNIX:path=/tmp/a", false},
      {"unix:path=/tmp/a%zz", false},  // a broken escape
      {"unix:path=/tmp/a,path=/tmp/b", false},
  };
  for (const AddressCase& c : cases) {
    EXPECT_EQ(isLocalSocketAddress(c.address), c.accepted) << c.address;
  }
  // The explicit length carries the NUL and the tcp entry behind it into the string. Read as a C
  // string, the address would end at the NUL and look like a single local socket.
  EXPECT_FALSE(isLocalSocketAddress(std::string("unix:path=/tmp/a\0;tcp:host=x", 29)));
}

// A listening socket in the abstract namespace, made by the calling process.
int listenAbstract(const std::string& name) {
  // The zeroed address leaves the first byte of sun_path as NUL, which marks an abstract name, and
  // the name is copied in behind it. The length must end exactly with the name, as trailing zero
  // bytes would belong to it and make a different address.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0) return -1;
  return fd;
}

// The process id keeps test processes that run at the same time from meeting on one name.
std::string uniqueName(const char* what) {
  return std::string("uiprobe-test-") + what + "-" + std::to_string(getpid());
}

TEST(DbusAddressFilter, OpensLocalSocketsOfOurOwnUser) {
  const std::string name = uniqueName("own");
  const int listening = listenAbstract(name);
  ASSERT_GE(listening, 0);
  DBusError error;
  dbus_error_init(&error);
  // The listener never accepts or answers. Connecting succeeds all the same, since the kernel
  // queues the connection for it.
  DBusConnection* connection = openLocalConnection(("unix:abstract=" + name).c_str(), &error);
  // The message is null when no error was set, and a null char pointer must not be streamed.
  EXPECT_NE(connection, nullptr) << (error.message ? error.message : "");
  if (connection) {
    // A private connection has to be closed before its last reference is dropped.
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  dbus_error_free(&error);
  close(listening);
}

TEST(DbusAddressFilter, RunsNothingForAProgramAddress) {
  const std::filesystem::path marker = std::filesystem::temp_directory_path() / uniqueName("marker");
  // A marker left behind by an earlier process with the same id would look like a program that
  // ran.
  std::filesystem::remove(marker);
  const std::string address = "unixexec:path=/usr/bin/touch,argv0=touch,argv1=" + marker.string();
  DBusError error;
  dbus_error_init(&error);
  EXPECT_EQ(openLocalConnection(address.c_str(), &error), nullptr);
  EXPECT_TRUE(dbus_error_is_set(&error));
  dbus_error_free(&error);
  // A program would be started in the background, so it gets a tenth of a second to create the
  // marker before its absence means anything.
  usleep(100'000);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(DbusAddressFilter, RefusesASocketOfAnotherUser) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  // Made before the fork, because the name contains the process id and both processes must use the
  // same one.
  const std::string name = uniqueName("other");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit so that it does not run the test framework's own ending. The
  // group is changed before the user, since giving up root first would take away the right to
  // change the group.
  if (child == 0) {
    // nobody's socket
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    const int listening = listenAbstract(name);
    const char ok = listening >= 0 ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    // The socket lasts only as long as the child, which therefore waits here until the parent
    // kills it.
    pause();
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies before reporting makes the
  // read return 0 instead of blocking for good.
  close(ready[1]);
  char ok = 'n';
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 'y');
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = openLocalConnection(("unix:abstract=" + name).c_str(), &error);
  EXPECT_EQ(connection, nullptr);
  EXPECT_TRUE(dbus_error_is_set(&error));
  if (connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  dbus_error_free(&error);
  kill(child, SIGKILL);
  // Collects the killed child so that it does not remain as a zombie.
  waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk
