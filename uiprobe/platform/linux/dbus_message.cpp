/*
 * Builds outgoing AT-SPI calls as owned libdbus messages and turns replies into typed optional
 * values; sending and waiting happen elsewhere. The property and collection builders start from
 * methodCall, append their arguments in signature order, and give up the whole message when one
 * step fails. The readers start from firstArgument, which filters out null, error and empty
 * replies, then compare the wire type before taking a value. Results are copied out of the
 * message, so they stay usable after the reply is released. No state is kept between calls, and
 * the readers leave ownership of the reply with the caller.
 */
#include "uiprobe/platform/linux/dbus_message.h"

#include <initializer_list>
#include <utility>

namespace uiprobe::platform::linuxdesk::dbus {
namespace {

constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";

// Opens the first argument of a method return; nothing for an error reply or no arguments.
std::optional<DBusMessageIter> firstArgument(DBusMessage* reply) {
  // A null reply counts as a failed call, and it has to be tested before libdbus is asked for its
  // type.
  if (reply == nullptr || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
    return std::nullopt;
  }
  DBusMessageIter iter;
  if (!dbus_message_iter_init(reply, &iter)) return std::nullopt;
  return iter;
}

// Property replies wrap their value in a variant; method replies do not. Accept both.
void unwrapVariant(DBusMessageIter& iter) {
  // A loop, because a variant may itself hold a variant. Afterwards the iterator stands inside the
  // innermost one, so it can no longer step to whatever followed the outer variant.
  while (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    DBusMessageIter inner;
    dbus_message_iter_recurse(&iter, &inner);
    iter = inner;
  }
}

// Takes object paths as well as strings, so a caller that needs one of the two must check the type
// itself. The iterator is not advanced.
std::optional<std::string> stringAt(DBusMessageIter& iter) {
  int type = dbus_message_iter_get_arg_type(&iter);
  if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH) return std::nullopt;
  const char* text = nullptr;
  dbus_message_iter_get_basic(&iter, &text);
  // The pointer leads into the message's own memory, hence the copy.
  return std::string(text != nullptr ? text : "");
}

std::optional<int32_t> int32At(DBusMessageIter& iter) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_INT32) return std::nullopt;
  dbus_int32_t value = 0;
  dbus_message_iter_get_basic(&iter, &value);
  return value;
}

// The type read from the wire picks the union member, since only the member that libdbus filled
// holds the value. Booleans and strings give nothing. 64-bit integers beyond 2^53 are rounded:
// 9007199254740993 becomes 9007199254740992.
std::optional<double> numberAt(DBusMessageIter& iter) {
  DBusBasicValue value{};
  switch (dbus_message_iter_get_arg_type(&iter)) {
    case DBUS_TYPE_DOUBLE: dbus_message_iter_get_basic(&iter, &value); return value.dbl;
    case DBUS_TYPE_INT32: dbus_message_iter_get_basic(&iter, &value); return value.i32;
    case DBUS_TYPE_UINT32: dbus_message_iter_get_basic(&iter, &value); return value.u32;
    case DBUS_TYPE_INT16: dbus_message_iter_get_basic(&iter, &value); return value.i16;
    case DBUS_TYPE_UINT16: dbus_message_iter_get_basic(&iter, &value); return value.u16;
    case DBUS_TYPE_INT64: dbus_message_iter_get_basic(&iter, &value); return double(value.i64);
    case DBUS_TYPE_UINT64: dbus_message_iter_get_basic(&iter, &value); return double(value.u64);
    case DBUS_TYPE_BYTE: dbus_message_iter_get_basic(&iter, &value); return value.byt;
    default: return std::nullopt;
  }
}

// An (so) structure: a bus name and an object path.
std::optional<ObjectRef> objectRefAt(DBusMessageIter& iter) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT) return std::nullopt;
  DBusMessageIter fields;
  dbus_message_iter_recurse(&iter, &fields);
  auto busName = stringAt(fields);
  if (!busName || !dbus_message_iter_next(&fields)) return std::nullopt;
  // This check is what allows the unconditional dereference below: stringAt has a value whenever
  // the type is an object path. Fields after the second are ignored.
  if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_OBJECT_PATH) return std::nullopt;
  return ObjectRef{*busName, *stringAt(fields)};
}

// Maps libdbus's null on failure to an absent optional, so a MessagePtr that is present never
// holds null.
std::optional<MessagePtr> wrap(DBusMessage* message) {
  if (message == nullptr) return std::nullopt;
  return MessagePtr(message);
}

}  // namespace

std::optional<MessagePtr> methodCall(const std::string& destination, const std::string& path, const char* interface,
                                     const char* method) {
  // dbus_message_new_method_call aborts on an invalid path instead of failing: check first.
  if (!dbus_validate_path(path.c_str(), nullptr)) return std::nullopt;
  // An empty destination skips validation and is passed on as null, which leaves the field out of
  // the message. The interface and method names are not checked here, so callers must pass
  // well-formed ones.
  if (!destination.empty() && !dbus_validate_bus_name(destination.c_str(), nullptr)) return std::nullopt;
  auto message = wrap(dbus_message_new_method_call(destination.empty() ? nullptr : destination.c_str(), path.c_str(),
                                                   interface, method));
  // Without this flag the bus could launch a service to answer for a name that has no owner; with
  // it, such a call gets an error reply.
  if (message) dbus_message_set_auto_start(message->get(), FALSE);
  return message;
}

bool appendUint32(DBusMessage* message, uint32_t value) {
  dbus_uint32_t v = value;
  // The variadic call reads through pointers to exact D-Bus types and stops at DBUS_TYPE_INVALID.
  // After a false result the message may be unusable and should be dropped, as the builders below
  // do.
  return dbus_message_append_args(message, DBUS_TYPE_UINT32, &v, DBUS_TYPE_INVALID);
}

bool appendInt32(DBusMessage* message, int32_t value) {
  dbus_int32_t v = value;
  return dbus_message_append_args(message, DBUS_TYPE_INT32, &v, DBUS_TYPE_INVALID);
}

bool appendInt32Pair(DBusMessage* message, int32_t first, int32_t second) {
  dbus_int32_t a = first;
  dbus_int32_t b = second;
  return dbus_message_append_args(message, DBUS_TYPE_INT32, &a, DBUS_TYPE_INT32, &b, DBUS_TYPE_INVALID);
}

bool appendString(DBusMessage* message, const std::string& value) {
  // libdbus requires valid UTF-8 from its callers, so text that fails the test is refused before
  // it reaches the append.
  if (!dbus_validate_utf8(value.c_str(), nullptr)) return false;
  // For strings libdbus wants the address of a char pointer, so the pointer needs a variable of
  // its own.
  const char* text = value.c_str();
  return dbus_message_append_args(message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
}

std::optional<MessagePtr> propertyGet(const std::string& destination, const std::string& path, const char* interface,
                                      const char* property) {
  auto message = methodCall(destination, path, PROPERTIES, "Get");
  if (!message) return std::nullopt;
  // Get expects the interface first and the property name second; both are strings, so a swap
  // would still have a valid signature.
  if (!appendString(message->get(), interface) || !appendString(message->get(), property)) return std::nullopt;
  return message;
}

std::optional<MessagePtr> propertyGetAll(const std::string& destination, const std::string& path,
                                         const char* interface) {
  auto message = methodCall(destination, path, PROPERTIES, "GetAll");
  if (!message || !appendString(message->get(), interface)) return std::nullopt;
  return message;
}

std::optional<MessagePtr> firstMatchWithState(const std::string& destination, const std::string& path,
                                              uint32_t stateIndex) {
  // The match rule (aiia{ss}iaiiasib): states as two 32-bit words, attributes, roles as four
  // words, interfaces, each with its match type, and whether to invert. Empty sets under "all"
  // match every element.
  constexpr dbus_int32_t MATCH_ALL = 1;        // ATSPI_Collection_MATCH_ALL
  constexpr dbus_uint32_t SORT_CANONICAL = 1;  // ATSPI_Collection_SORT_ORDER_CANONICAL
  constexpr dbus_int32_t FIRST_ONLY = 1;
  // The two words hold states 0 to 63. A larger index would set no bit in either, and the empty
  // set would then match every element.
  if (stateIndex >= 64) return std::nullopt;
  auto message = methodCall(destination, path, ATSPI_COLLECTION, "GetMatches");
  if (!message) return std::nullopt;
  DBusMessageIter iter;
  DBusMessageIter rule;
  dbus_message_iter_init_append(message->get(), &iter);
  if (!dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &rule)) return std::nullopt;
  auto appendInts = [&](std::initializer_list<dbus_int32_t> values) {
    DBusMessageIter array;
    // The element signature must be spelled out, as an array's type cannot be inferred from its
    // contents.
    if (!dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "i", &array)) return false;
    for (dbus_int32_t value : values) {
      if (!dbus_message_iter_append_basic(&array, DBUS_TYPE_INT32, &value)) return false;
    }
    return dbus_message_iter_close_container(&rule, &array) != 0;
  };
  auto appendMatchType = [&] { return dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &MATCH_ALL) != 0; };
  // State 12 gives word(0) = 1 << 12 = 4096 and word(1) = 0; state 40 gives word(0) = 0 and
  // word(1) = 1 << 8 = 256. The shift is unsigned so that state 31 can reach the top bit.
  const auto word = [&](uint32_t index) {
    return dbus_int32_t(stateIndex / 32 == index ? 1u << (stateIndex % 32) : 0u);
  };
  DBusMessageIter attributes;
  DBusMessageIter interfaces;
  // A dbus_bool_t is 32 bits wide and is appended by address, so a plain bool would not do.
  const dbus_bool_t invert = false;
  // The && chain writes the fields in signature order and stops at the first failure. Each inner
  // array is closed before the next field starts, and the rule structure is closed last.
  const bool built = appendInts({word(0), word(1)}) && appendMatchType() &&
                     dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "{ss}", &attributes) &&
                     dbus_message_iter_close_container(&rule, &attributes) && appendMatchType() &&
                     appendInts({0, 0, 0, 0}) && appendMatchType() &&
                     dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "s", &interfaces) &&
                     dbus_message_iter_close_container(&rule, &interfaces) && appendMatchType() &&
                     dbus_message_iter_append_basic(&rule, DBUS_TYPE_BOOLEAN, &invert) &&
                     dbus_message_iter_close_container(&iter, &rule);
  if (!built) return std::nullopt;
  const dbus_bool_t traverse = true;
  // These follow the rule as separate arguments, so they can be appended only once its structure
  // is closed.
  if (!dbus_message_append_args(message->get(), DBUS_TYPE_UINT32, &SORT_CANONICAL, DBUS_TYPE_INT32, &FIRST_ONLY,
                                DBUS_TYPE_BOOLEAN, &traverse, DBUS_TYPE_INVALID)) {
    return std::nullopt;
  }
  return message;
}

std::optional<uint32_t> readUint32(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter) return std::nullopt;
  unwrapVariant(*iter);
  // Only an exact uint32 is accepted; an int32 gives nothing even when it is not negative.
  if (dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_UINT32) return std::nullopt;
  dbus_uint32_t value = 0;
  dbus_message_iter_get_basic(&*iter, &value);
  return value;
}

std::optional<int32_t> readInt32(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter) return std::nullopt;
  unwrapVariant(*iter);
  return int32At(*iter);
}

std::optional<std::string> readString(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter) return std::nullopt;
  unwrapVariant(*iter);
  return stringAt(*iter);
}

std::optional<std::vector<uint32_t>> readUint32Array(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  // The element type comes from the signature, so it can be checked on an empty array too: an
  // empty array of uint32 gives an empty vector, another type gives nothing.
  if (!iter || dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&*iter) != DBUS_TYPE_UINT32) {
    return std::nullopt;
  }
  DBusMessageIter items;
  dbus_message_iter_recurse(&*iter, &items);
  const dbus_uint32_t* words = nullptr;
  int count = 0;
  // Yields a pointer to the whole block inside the message, so the words are copied below.
  dbus_message_iter_get_fixed_array(&items, &words, &count);
  if (count <= 0 || words == nullptr) return std::vector<uint32_t>{};
  return std::vector<uint32_t>(words, words + count);
}

std::optional<std::vector<std::string>> readStringArray(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter || dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&*iter) != DBUS_TYPE_STRING) {
    return std::nullopt;
  }
  std::vector<std::string> strings;
  DBusMessageIter items;
  dbus_message_iter_recurse(&*iter, &items);
  // Past the last item the type reads as DBUS_TYPE_INVALID, which ends the loop.
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRING) {
    strings.push_back(*stringAt(items));
    dbus_message_iter_next(&items);
  }
  return strings;
}

std::optional<std::vector<ObjectRef>> readObjectRefs(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter || dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&*iter) != DBUS_TYPE_STRUCT) {
    return std::nullopt;
  }
  std::vector<ObjectRef> refs;
  DBusMessageIter items;
  dbus_message_iter_recurse(&*iter, &items);
  while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
    std::optional<ObjectRef> ref = objectRefAt(items);
    // One malformed entry rejects the whole list. Skipping it would shift the later ones, and a
    // position in the result would no longer be the position in the reply.
    if (!ref) return std::nullopt;
    refs.push_back(std::move(*ref));
    dbus_message_iter_next(&items);
  }
  return refs;
}

std::optional<ObjectRef> readObjectRef(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter) return std::nullopt;
  unwrapVariant(*iter);
  return objectRefAt(*iter);
}

std::optional<Extents> readExtents(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter || dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_STRUCT) return std::nullopt;
  DBusMessageIter fields;
  dbus_message_iter_recurse(&*iter, &fields);
  int32_t values[4] = {};
  for (int i = 0; i < 4; ++i) {
    auto value = int32At(fields);
    if (!value) return std::nullopt;
    values[i] = *value;
    // Steps only between fields. After the fourth there may be nothing left, and a failed step
    // there would reject a complete reply.
    if (i < 3 && !dbus_message_iter_next(&fields)) return std::nullopt;
  }
  return Extents{values[0], values[1], values[2], values[3]};
}

std::optional<double> readVariantNumber(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter) return std::nullopt;
  unwrapVariant(*iter);
  return numberAt(*iter);
}

// Absent means the reply had the wrong shape. A dictionary with none of the known keys still gives
// a result, with its four fields empty.
std::optional<AccessibleProperties> readAccessibleProperties(DBusMessage* reply) {
  auto iter = firstArgument(reply);
  if (!iter || dbus_message_iter_get_arg_type(&*iter) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&*iter) != DBUS_TYPE_DICT_ENTRY) {
    return std::nullopt;
  }
  AccessibleProperties properties;
  DBusMessageIter entries;
  dbus_message_iter_recurse(&*iter, &entries);
  while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&entries, &entry);
    auto key = stringAt(entry);
    if (key && dbus_message_iter_next(&entry)) {
      // This moves the entry's iterator into the value; the outer loop is unaffected because it
      // advances through `entries`.
      unwrapVariant(entry);
      // A value of an unexpected type empties only its own field: with a string Name and a uint32
      // ChildCount, the name is kept and the count is absent. If a key is repeated, the last one
      // decides.
      if (*key == "Name") {
        properties.name = stringAt(entry);
      } else if (*key == "Description") {
        properties.description = stringAt(entry);
      } else if (*key == "AccessibleId") {
        properties.accessibleId = stringAt(entry);
      } else if (*key == "ChildCount") {
        properties.childCount = int32At(entry);
      }
    }
    dbus_message_iter_next(&entries);
  }
  return properties;
}

}  // namespace uiprobe::platform::linuxdesk::dbus
