#include <gtest/gtest.h>

#include "deskhand/platform/linux/gnome/dbus_link.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

TEST(SessionBusAddress, OnlyLocalSocketsAreConnectedTo) {
  struct Case {
    const char* address;
    bool local;
  };
  const Case cases[] = {
      {"unix:path=/run/user/1000/bus", true},
      {"unix:abstract=/tmp/dbus-XYZ,guid=0123456789abcdef0123456789abcdef", true},
      {"unix:path=/a;unix:path=/b", true},
      {"unix:path=/run/bus%2cx", true},  // an escaped comma is part of the path
      {"unixexec:path=/bin/sh,argv1=-c", false},
      {"tcp:host=example.org,port=1234", false},
      {"autolaunch:", false},
      {"unix:path=/a;tcp:host=b,port=1", false},
      {"unix:tmpdir=/tmp", false},
      {"unix:path=/a,abstract=b", false},
      {"unix:path=", false},
      {"unix:path=/a,path=/b", false},
      {"unix:path=/a,runtime=yes", false},
      {"", false},
      {"garbage", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLocalSocketAddress(c.address), c.local) << c.address;
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::gnome
