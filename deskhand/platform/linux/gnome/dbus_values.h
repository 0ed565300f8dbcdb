#pragma once
// Writing and reading the D-Bus values mutter's interfaces use. Readers check every type on the
// way (a hostile or confused peer may send anything) and give nothing for a value of the wrong
// shape.

#include <dbus/dbus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "deskhand/platform/linux/gnome/monitor_layout.h"

namespace deskhand::platform::linuxdesk::gnome {

// One entry of an a{sv} option map, as mutter's calls take them.
using OptionValue = std::variant<std::string, uint32_t, std::vector<std::string>>;
struct Option {
  std::string key;
  OptionValue value;
};
// Appends an a{sv} holding `options` to `message`; false when out of memory.
bool appendOptions(DBusMessage* message, const std::vector<Option>& options);

// The first argument of `message` when it is of that type.
std::optional<std::string> firstString(DBusMessage* message, int type = DBUS_TYPE_STRING);
std::optional<uint32_t> firstUint32(DBusMessage* message);

// The unix fd a method answered with (SelectionWrite, SelectionRead); -1 when none.
int firstUnixFd(DBusMessage* message);

// SelectionTransfer(s mime_type, u serial).
struct SelectionTransfer {
  std::string mimeType;
  uint32_t serial = 0;
};
std::optional<SelectionTransfer> readSelectionTransfer(DBusMessage* message);

// SelectionOwnerChanged(a{sv}): "mime-types" (as) and "session-is-owner" (b).
struct SelectionOwner {
  std::vector<std::string> mimeTypes;
  bool sessionIsOwner = false;
};
std::optional<SelectionOwner> readSelectionOwner(DBusMessage* message);

// The answer of org.freedesktop.DBus.Properties.Get holding a string (SessionId).
std::optional<std::string> readStringProperty(DBusMessage* message);

// The answer of org.gnome.Mutter.DisplayConfig.GetCurrentState.
std::optional<DisplayState> readDisplayState(DBusMessage* message);

}  // namespace deskhand::platform::linuxdesk::gnome
