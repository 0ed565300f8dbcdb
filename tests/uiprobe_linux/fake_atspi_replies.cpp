/*
 * Builds the D-Bus message that answers one AT-SPI call from the scripted fields of a
 * FakeAccessible. A call is matched on interface, method and argument signature together:
 * normalReply first tries the accessibility methods, then the property getters, and turns a call
 * neither of them takes into an error. Each helper returns null to mean "not mine", so the two can
 * be tried in turn. Nothing here keeps state between calls, and the caller owns every message
 * returned.
 */
#include "fake_atspi_replies.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace uiprobe::testing {
namespace {

// These names are matched against a call's interface and are also joined to property names in
// propertiesReply, so each must be the exact wire name.
constexpr const char* ACCESSIBLE = "org.a11y.atspi.Accessible";
constexpr const char* COMPONENT = "org.a11y.atspi.Component";
constexpr const char* TEXT = "org.a11y.atspi.Text";
constexpr const char* VALUE = "org.a11y.atspi.Value";
constexpr const char* ACTION = "org.a11y.atspi.Action";
constexpr const char* COLLECTION = "org.a11y.atspi.Collection";
constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";

// The new message is addressed to the caller and carries the call's serial, which is how the
// client pairs the answer with its request.
OwnedMessage methodReturn(DBusMessage* call) { return OwnedMessage(dbus_message_new_method_return(call)); }

// The signature is part of the match, so a known method called with other argument types falls
// through every branch and ends as InvalidArgs in normalReply. A branch that matched can therefore
// read its arguments without checking their types again.
bool isCall(DBusMessage* call, const char* interface, const char* method, const char* signature) {
  return dbus_message_is_method_call(call, interface, method) && dbus_message_has_signature(call, signature);
}

// libdbus takes the address of the value, which for strings and object paths is the address of a
// char pointer; hence the local variable. The characters are copied into the message.
void appendString(DBusMessageIter* iter, int type, const std::string& value) {
  const char* text = value.c_str();
  dbus_message_iter_append_basic(iter, type, &text);
}

// Writes one "(so)" struct, bus name first and then path. Callers that put these in an array must
// open it with that same signature.
void appendObjectRef(DBusMessageIter* iter, const std::string& busName, const std::string& path) {
  DBusMessageIter fields;
  // libdbus takes the contents' signature for arrays and variants but null for structs and dict
  // entries, whose types follow from what is appended.
  dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &fields);
  appendString(&fields, DBUS_TYPE_STRING, busName);
  appendString(&fields, DBUS_TYPE_OBJECT_PATH, path);
  dbus_message_iter_close_container(iter, &fields);
}

// The signature must describe the same type as the type code, for example DBUS_TYPE_INT32 with
// "i". For strings T is const char*, so &value is the pointer's address that libdbus expects.
template <typename T>
void appendVariant(DBusMessageIter* iter, int type, const char* signature, const T& value) {
  DBusMessageIter variant;
  dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant);
  dbus_message_iter_append_basic(&variant, type, &value);
  dbus_message_iter_close_container(iter, &variant);
}

// Appends one "{sv}" entry; the dict must be an open array of that signature. The overload below
// differs only in the type inside the variant.
void appendEntry(DBusMessageIter* dict, const char* key, const std::string& value) {
  DBusMessageIter entry;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  appendString(&entry, DBUS_TYPE_STRING, key);
  const char* text = value.c_str();
  appendVariant(&entry, DBUS_TYPE_STRING, "s", text);
  dbus_message_iter_close_container(dict, &entry);
}

void appendEntry(DBusMessageIter* dict, const char* key, dbus_int32_t value) {
  DBusMessageIter entry;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  appendString(&entry, DBUS_TYPE_STRING, key);
  appendVariant(&entry, DBUS_TYPE_INT32, "i", value);
  dbus_message_iter_close_container(dict, &entry);
}

// A scripted childCount wins over the real list, so an object with two children can claim five.
// GetChildren still lists the two, which lets a test make count and list disagree.
int32_t childCountOf(const FakeAccessible& object) {
  return object.childCount.value_or(int32_t(object.children.size()));
}

// Splits UTF-8 into one view per character. The views point into the text, so it must outlive
// them.
std::vector<std::string_view> codePoints(const std::string& text) {
  std::vector<std::string_view> points;
  for (std::size_t i = 0; i < text.size();) {
    // A character extends over its continuation bytes, those of the form 10xxxxxx: "aé" is three
    // bytes but two views. Starting at i + 1 guarantees progress even on a stray continuation
    // byte.
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    points.emplace_back(text.data() + i, next - i);
    i = next;
  }
  return points;
}

// AT-SPI's GetText: characters [start, end), end -1 meaning the end of the text.
std::string textBetween(const std::string& text, int32_t start, int32_t end) {
  const std::vector<std::string_view> points = codePoints(text);
  const auto size = int32_t(points.size());
  // Out-of-range offsets are clamped rather than refused. For "aéb", (1, 2) gives "é", (0, -1)
  // gives the whole text and (2, 1) gives an empty string.
  if (end < 0 || end > size) end = size;
  if (start < 0) start = 0;
  std::string cut;
  for (int32_t i = start; i < end; ++i) cut += points[i];
  return cut;
}

// Returns null when no branch matches, which sends normalReply on to the properties. Besides
// Accessible it covers the Component, Collection, Action and Text methods.
OwnedMessage accessibleReply(DBusMessage* call, const FakeAccessible& object, const std::string& busName) {
  OwnedMessage reply;
  DBusMessageIter iter;
  if (isCall(call, ACCESSIBLE, "GetRole", "")) {
    reply = methodReturn(call);
    dbus_message_append_args(reply.get(), DBUS_TYPE_UINT32, &object.role, DBUS_TYPE_INVALID);
  } else if (isCall(call, ACCESSIBLE, "GetState", "")) {
    dbus_uint32_t words[2] = {0, 0};
    for (uint32_t state : object.states) {
      // The 64 states travel as two 32-bit words, low word first: state 40 is bit 8 of words[1].
      // Larger numbers have no place in the reply and are dropped.
      if (state < 64) words[state / 32] |= 1u << (state % 32);
    }
    reply = methodReturn(call);
    // append_args wants the address of a pointer to the elements, which the array itself cannot
    // supply.
    const dbus_uint32_t* items = words;
    dbus_message_append_args(reply.get(), DBUS_TYPE_ARRAY, DBUS_TYPE_UINT32, &items, 2, DBUS_TYPE_INVALID);
  } else if (isCall(call, ACCESSIBLE, "GetInterfaces", "")) {
    reply = methodReturn(call);
    dbus_message_iter_init_append(reply.get(), &iter);
    DBusMessageIter names;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "s", &names);
    for (const std::string& name : object.interfaces) appendString(&names, DBUS_TYPE_STRING, name);
    dbus_message_iter_close_container(&iter, &names);
  } else if (isCall(call, ACCESSIBLE, "GetChildren", "")) {
    reply = methodReturn(call);
    dbus_message_iter_init_append(reply.get(), &iter);
    DBusMessageIter refs;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(so)", &refs);
    for (const std::string& path : object.children) appendObjectRef(&refs, busName, path);
    dbus_message_iter_close_container(&iter, &refs);
  } else if (isCall(call, ACCESSIBLE, "GetChildAtIndex", "i")) {
    // Dereferencing is sound because isCall has just checked for the single "i" argument that
    // childIndexOf requires.
    const int32_t index = *childIndexOf(call);
    const bool listed = index >= 0 && std::size_t(index) < object.children.size();
    reply = methodReturn(call);
    dbus_message_iter_init_append(reply.get(), &iter);
    // An index outside the list is answered with the null reference, not an error: with two
    // children, both -1 and 2 get FAKE_NULL_PATH.
    appendObjectRef(&iter, busName, listed ? object.children[index] : FAKE_NULL_PATH);
  } else if (isCall(call, COMPONENT, "GetExtents", "u")) {
    const FakeExtents& e = object.extents;
    reply = methodReturn(call);
    dbus_message_iter_init_append(reply.get(), &iter);
    DBusMessageIter fields;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &fields);
    for (dbus_int32_t value : {e.x, e.y, e.width, e.height}) {
      dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT32, &value);
    }
    dbus_message_iter_close_container(&iter, &fields);
  } else if (isCall(call, COLLECTION, "GetMatches", "(aiia{ss}iaiiasib)uib")) {
    // The match rule, sort order and count in the call are not evaluated; the script alone decides
    // the result.
    reply = methodReturn(call);
    dbus_message_iter_init_append(reply.get(), &iter);
    DBusMessageIter refs;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(so)", &refs);
    // No focused match gives an empty array, still a valid reply. An empty string could not be
    // sent as an object path.
    if (!object.focusedMatch.empty()) appendObjectRef(&refs, busName, object.focusedMatch);
    dbus_message_iter_close_container(&iter, &refs);
  } else if (isCall(call, ACTION, "GetName", "i")) {
    dbus_int32_t index = 0;
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
    // Unlike GetChildAtIndex, a bad index here is an error reply.
    if (index < 0 || std::size_t(index) >= object.actions.size()) {
      return errorReply(call, DBUS_ERROR_INVALID_ARGS, "no such action");
    }
    const char* name = object.actions[index].c_str();
    reply = methodReturn(call);
    dbus_message_append_args(reply.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  } else if (isCall(call, TEXT, "GetText", "ii")) {
    dbus_int32_t start = 0;
    dbus_int32_t end = 0;
    dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end, DBUS_TYPE_INVALID);
    const std::string cut = textBetween(object.text, start, end);
    const char* text = cut.c_str();
    reply = methodReturn(call);
    dbus_message_append_args(reply.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  }
  return reply;
}

// Answers Get and GetAll, and returns null for any other call. The interface and property strings
// belong to the call message and are only borrowed.
OwnedMessage propertiesReply(DBusMessage* call, const FakeAccessible& object) {
  const char* interface = nullptr;
  const char* property = nullptr;
  DBusMessageIter iter;
  if (isCall(call, PROPERTIES, "GetAll", "s")) {
    dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    OwnedMessage reply = methodReturn(call);
    dbus_message_iter_init_append(reply.get(), &iter);
    DBusMessageIter dict;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    // GetAll for another interface succeeds with an empty dict, whereas Get of an unknown property
    // is an error.
    if (std::strcmp(interface, ACCESSIBLE) == 0) {
      appendEntry(&dict, "Name", object.name);
      appendEntry(&dict, "Description", object.description);
      appendEntry(&dict, "AccessibleId", object.accessibleId);
      appendEntry(&dict, "ChildCount", childCountOf(object));
    }
    dbus_message_iter_close_container(&iter, &dict);
    return reply;
  }
  if (!isCall(call, PROPERTIES, "Get", "ss")) return nullptr;
  dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
  // Interface and property are joined so that one comparison settles both, as in
  // "org.a11y.atspi.Value.CurrentValue".
  const std::string wanted = std::string(interface) + "." + property;
  OwnedMessage reply = methodReturn(call);
  dbus_message_iter_init_append(reply.get(), &iter);
  // The misreported cases must come before the plain ones, which test the same name. They send a
  // double where the normal answer is an int32, so the client meets an unexpected type inside a
  // valid variant.
  if (wanted == std::string(TEXT) + ".CharacterCount" && object.misreportedCharacterCount) {
    appendVariant(&iter, DBUS_TYPE_DOUBLE, "d", *object.misreportedCharacterCount);
  } else if (wanted == std::string(TEXT) + ".CharacterCount") {
    // Counted in characters, not bytes, to agree with the offsets GetText takes.
    appendVariant(&iter, DBUS_TYPE_INT32, "i", dbus_int32_t(codePoints(object.text).size()));
  } else if (wanted == std::string(ACTION) + ".NActions" && object.misreportedActionCount) {
    appendVariant(&iter, DBUS_TYPE_DOUBLE, "d", *object.misreportedActionCount);
  } else if (wanted == std::string(ACTION) + ".NActions") {
    appendVariant(&iter, DBUS_TYPE_INT32, "i", dbus_int32_t(object.actions.size()));
  } else if (wanted == std::string(VALUE) + ".CurrentValue") {
    appendVariant(&iter, DBUS_TYPE_DOUBLE, "d", object.value);
  } else if (wanted == std::string(ACCESSIBLE) + ".ChildCount") {
    appendVariant(&iter, DBUS_TYPE_INT32, "i", dbus_int32_t(childCountOf(object)));
  } else if (wanted == std::string(ACCESSIBLE) + ".Name") {
    appendVariant(&iter, DBUS_TYPE_STRING, "s", object.name.c_str());
  } else if (wanted == std::string(ACCESSIBLE) + ".Description") {
    appendVariant(&iter, DBUS_TYPE_STRING, "s", object.description.c_str());
  } else if (wanted == std::string(ACCESSIBLE) + ".AccessibleId") {
    appendVariant(&iter, DBUS_TYPE_STRING, "s", object.accessibleId.c_str());
  } else if (wanted == "org.a11y.atspi.Application.ToolkitName") {
    appendVariant(&iter, DBUS_TYPE_STRING, "s", object.toolkitName.c_str());
  } else if (wanted == "org.a11y.atspi.Application.Version") {
    appendVariant(&iter, DBUS_TYPE_STRING, "s", object.toolkitVersion.c_str());
  } else {
    // The return message begun above is released unsent.
    return errorReply(call, DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
  }
  return reply;
}

}  // namespace

// The null check must come first, since both helpers take the object by reference. An unknown
// method and wrong argument types share the last error.
OwnedMessage normalReply(DBusMessage* call, const FakeAccessible* object, const std::string& busName) {
  if (object == nullptr) return errorReply(call, DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
  if (OwnedMessage reply = accessibleReply(call, *object, busName)) return reply;
  if (OwnedMessage reply = propertiesReply(call, *object)) return reply;
  return errorReply(call, DBUS_ERROR_INVALID_ARGS, "no such method, or arguments of other types");
}

OwnedMessage errorReply(DBusMessage* call, const char* errorName, const char* text) {
  return OwnedMessage(dbus_message_new_error(call, errorName, text));
}

// A successful return holding one bare boolean. No method answered above returns that signature,
// so it is wrong for all of them.
OwnedMessage wrongSignatureReply(DBusMessage* call) {
  OwnedMessage reply = methodReturn(call);
  dbus_bool_t flag = TRUE;
  dbus_message_append_args(reply.get(), DBUS_TYPE_BOOLEAN, &flag, DBUS_TYPE_INVALID);
  return reply;
}

// Only the argument shape is checked, not the method name; a caller that cares which method it is
// must check that itself.
std::optional<int32_t> childIndexOf(DBusMessage* call) {
  dbus_int32_t index = 0;
  if (!dbus_message_has_signature(call, "i")) return std::nullopt;
  if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID)) return std::nullopt;
  return index;
}

}  // namespace uiprobe::testing
