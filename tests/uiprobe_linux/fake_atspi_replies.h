#pragma once
// The replies of a well-behaved AT-SPI application, built from a scripted object, and the two
// malformed replies the peer can give instead.
//
// Arguments are checked as strictly as libdbus bindings check them: a call with the wrong
// argument types gets InvalidArgs, so the reader's calls are checked too.

#include <dbus/dbus.h>

#include <memory>
#include <optional>
#include <string>

#include "fake_accessible.h"

namespace uiprobe::testing {

struct MessageRelease {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using OwnedMessage = std::unique_ptr<DBusMessage, MessageRelease>;

// The answer of `object` (null when no object has the called path) to `call`; child references
// name `busName`. Null only when libdbus runs out of memory.
OwnedMessage normalReply(DBusMessage* call, const FakeAccessible* object, const std::string& busName);
OwnedMessage errorReply(DBusMessage* call, const char* errorName, const char* text);
OwnedMessage wrongSignatureReply(DBusMessage* call);

// The index argument of a GetChildAtIndex call; nothing for a call of another shape.
std::optional<int32_t> childIndexOf(DBusMessage* call);

}  // namespace uiprobe::testing
