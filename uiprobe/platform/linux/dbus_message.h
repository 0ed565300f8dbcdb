#pragma once
// Owned libdbus messages, the AT-SPI calls the fast reader makes, and typed readers of their
// replies. Every reader checks each argument's type before taking it: libdbus aborts the
// process on a type mismatch, and replies come from applications we do not trust.

#include <dbus/dbus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uiprobe/platform/linux/owned.h"

namespace uiprobe::platform::linuxdesk::dbus {

using MessagePtr = DbusMessagePtr;

// An AT-SPI object reference: the bus name of the application that serves it and its path.
struct ObjectRef {
  std::string busName;
  std::string path;
};

// Screen extents as AT-SPI gives them (integers, screen coordinates).
struct Extents {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The properties of org.a11y.atspi.Accessible that one GetAll call returns.
struct AccessibleProperties {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> accessibleId;
  std::optional<int32_t> childCount;
};

inline constexpr const char* ATSPI_ACCESSIBLE = "org.a11y.atspi.Accessible";
inline constexpr const char* ATSPI_COMPONENT = "org.a11y.atspi.Component";
inline constexpr const char* ATSPI_TEXT = "org.a11y.atspi.Text";
inline constexpr const char* ATSPI_VALUE = "org.a11y.atspi.Value";
inline constexpr const char* ATSPI_ACTION = "org.a11y.atspi.Action";
inline constexpr const char* ATSPI_COLLECTION = "org.a11y.atspi.Collection";
inline constexpr const char* ATSPI_APPLICATION = "org.a11y.atspi.Application";
inline constexpr const char* ATSPI_ROOT_PATH = "/org/a11y/atspi/accessible/root";
inline constexpr const char* ATSPI_NULL_PATH = "/org/a11y/atspi/null";
inline constexpr const char* ATSPI_REGISTRY = "org.a11y.atspi.Registry";

// A method call without arguments; `destination` may be empty on a peer-to-peer connection.
// Absent when libdbus refuses the names (an invalid path from a hostile reply, out of memory).
std::optional<MessagePtr> methodCall(const std::string& destination, const std::string& path, const char* interface,
                                     const char* method);
// org.freedesktop.DBus.Properties.Get / GetAll.
std::optional<MessagePtr> propertyGet(const std::string& destination, const std::string& path, const char* interface,
                                      const char* property);
std::optional<MessagePtr> propertyGetAll(const std::string& destination, const std::string& path,
                                         const char* interface);
// org.a11y.atspi.Collection.GetMatches for the first element, in tree order, of `path`'s subtree
// that has the state `stateIndex` (AtspiStateType).
std::optional<MessagePtr> firstMatchWithState(const std::string& destination, const std::string& path,
                                              uint32_t stateIndex);
// Appends arguments to a call being built; false when libdbus refuses them.
bool appendUint32(DBusMessage* message, uint32_t value);
bool appendInt32(DBusMessage* message, int32_t value);
bool appendInt32Pair(DBusMessage* message, int32_t first, int32_t second);
bool appendString(DBusMessage* message, const std::string& value);

// Readers of a reply's first argument. All give nothing for an error reply or a reply of
// another shape. Strings are handed over as libdbus validated them (UTF-8).
std::optional<uint32_t> readUint32(DBusMessage* reply);
std::optional<int32_t> readInt32(DBusMessage* reply);                              // i, or v holding i
std::optional<std::string> readString(DBusMessage* reply);                         // s, or v holding s
std::optional<std::vector<uint32_t>> readUint32Array(DBusMessage* reply);          // au
std::optional<std::vector<std::string>> readStringArray(DBusMessage* reply);       // as
std::optional<std::vector<ObjectRef>> readObjectRefs(DBusMessage* reply);          // a(so)
std::optional<ObjectRef> readObjectRef(DBusMessage* reply);                        // (so)
std::optional<Extents> readExtents(DBusMessage* reply);                            // (iiii)
std::optional<double> readVariantNumber(DBusMessage* reply);                       // v holding any numeric type
std::optional<AccessibleProperties> readAccessibleProperties(DBusMessage* reply);  // a{sv}

}  // namespace uiprobe::platform::linuxdesk::dbus
