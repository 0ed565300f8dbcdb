// mutter's answers and signals as libdbus builds them, read back by the backend's readers: the
// shapes mutter 43 sends, and shapes a confused or hostile peer might send instead.
#include "deskhand/platform/linux/gnome/dbus_values.h"

#include <gtest/gtest.h>

#include "deskhand/platform/linux/gnome/dbus_owned.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

DbusMessagePtr signalMessage() { return DbusMessagePtr(dbus_message_new_signal("/o", "i.f", "S")); }

// Appends the a{sv} of SelectionOwnerChanged with its mime types inside `container` ("(as)" as
// mutter sends them, or a bare "as").
void appendOwner(DBusMessage* message, bool inStruct, bool isOwner) {
  DBusMessageIter args, dict, entry, variant, wrap, array;
  dbus_message_iter_init_append(message, &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  const char* key = "mime-types";
  dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, inStruct ? "(as)" : "as", &variant);
  DBusMessageIter* outer = &variant;
  if (inStruct) {
    dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &wrap);
    outer = &wrap;
  }
  dbus_message_iter_open_container(outer, DBUS_TYPE_ARRAY, "s", &array);
  for (const char* type : {"text/plain;charset=utf-8", "image/png"}) {
    dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &type);
  }
  dbus_message_iter_close_container(outer, &array);
  if (inStruct) dbus_message_iter_close_container(&variant, &wrap);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&dict, &entry);
  const char* ownerKey = "session-is-owner";
  const dbus_bool_t owner = isOwner;
  dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &ownerKey);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &owner);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&dict, &entry);
  dbus_message_iter_close_container(&args, &dict);
}

TEST(SelectionOwner, MimeTypesInTheirStructOrBare) {
  for (const bool inStruct : {true, false}) {
    DbusMessagePtr message = signalMessage();
    appendOwner(message.get(), inStruct, inStruct);
    const auto owner = readSelectionOwner(message.get());
    ASSERT_TRUE(owner) << inStruct;
    EXPECT_EQ(owner->mimeTypes, (std::vector<std::string>{"text/plain;charset=utf-8", "image/png"}));
    EXPECT_EQ(owner->sessionIsOwner, inStruct);
  }
  // No owner: an empty map.
  DbusMessagePtr empty = signalMessage();
  ASSERT_TRUE(appendOptions(empty.get(), {}));
  const auto none = readSelectionOwner(empty.get());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->mimeTypes.empty());
  EXPECT_FALSE(none->sessionIsOwner);
  // Not a map at all.
  DbusMessagePtr wrong = signalMessage();
  const char* text = "no";
  dbus_message_append_args(wrong.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  EXPECT_FALSE(readSelectionOwner(wrong.get()));
}

TEST(SelectionTransfer, TakesTheMimeTypeAndSerialOnly) {
  DbusMessagePtr message = signalMessage();
  const char* mime = "text/plain";
  const dbus_uint32_t serial = 7;
  dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &mime, DBUS_TYPE_UINT32, &serial, DBUS_TYPE_INVALID);
  const auto transfer = readSelectionTransfer(message.get());
  ASSERT_TRUE(transfer);
  EXPECT_EQ(transfer->mimeType, "text/plain");
  EXPECT_EQ(transfer->serial, 7u);
  DbusMessagePtr swapped = signalMessage();
  dbus_message_append_args(swapped.get(), DBUS_TYPE_UINT32, &serial, DBUS_TYPE_STRING, &mime, DBUS_TYPE_INVALID);
  EXPECT_FALSE(readSelectionTransfer(swapped.get()));
}

// GetCurrentState's answer: (u, a((ssss)a(siiddada{sv})a{sv}), a(iiduba(ssss)a{sv}), a{sv}).
DbusMessagePtr currentState(uint32_t layoutMode) {
  DbusMessagePtr message(dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN));
  DBusMessageIter args, monitors, monitor, identity, modes, mode, scales, props, logicals, logical, identities, entry,
      variant;
  dbus_message_iter_init_append(message.get(), &args);
  const dbus_uint32_t serial = 1;
  dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &serial);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "((ssss)a(siiddada{sv})a{sv})", &monitors);
  const char* names[] = {"Meta-0", "Meta-1"};
  const int sizes[][2] = {{1280, 720}, {1024, 768}};
  for (int i = 0; i < 2; ++i) {
    dbus_message_iter_open_container(&monitors, DBUS_TYPE_STRUCT, nullptr, &monitor);
    dbus_message_iter_open_container(&monitor, DBUS_TYPE_STRUCT, nullptr, &identity);
    const char* vendor = "MetaProducts Inc.";
    dbus_message_iter_append_basic(&identity, DBUS_TYPE_STRING, &names[i]);
    for (int k = 0; k < 3; ++k) dbus_message_iter_append_basic(&identity, DBUS_TYPE_STRING, &vendor);
    dbus_message_iter_close_container(&monitor, &identity);
    dbus_message_iter_open_container(&monitor, DBUS_TYPE_ARRAY, "(siiddada{sv})", &modes);
    dbus_message_iter_open_container(&modes, DBUS_TYPE_STRUCT, nullptr, &mode);
    const char* id = "mode";
    const dbus_int32_t w = sizes[i][0], h = sizes[i][1];
    const double refresh = 60, scale = 1;
    dbus_message_iter_append_basic(&mode, DBUS_TYPE_STRING, &id);
    dbus_message_iter_append_basic(&mode, DBUS_TYPE_INT32, &w);
    dbus_message_iter_append_basic(&mode, DBUS_TYPE_INT32, &h);
    dbus_message_iter_append_basic(&mode, DBUS_TYPE_DOUBLE, &refresh);
    dbus_message_iter_append_basic(&mode, DBUS_TYPE_DOUBLE, &scale);
    dbus_message_iter_open_container(&mode, DBUS_TYPE_ARRAY, "d", &scales);
    dbus_message_iter_append_basic(&scales, DBUS_TYPE_DOUBLE, &scale);
    dbus_message_iter_close_container(&mode, &scales);
    dbus_message_iter_open_container(&mode, DBUS_TYPE_ARRAY, "{sv}", &props);
    const char* current = "is-current";
    const dbus_bool_t yes = TRUE;
    dbus_message_iter_open_container(&props, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &current);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &yes);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&props, &entry);
    dbus_message_iter_close_container(&mode, &props);
    dbus_message_iter_close_container(&modes, &mode);
    dbus_message_iter_close_container(&monitor, &modes);
    dbus_message_iter_open_container(&monitor, DBUS_TYPE_ARRAY, "{sv}", &props);
    dbus_message_iter_close_container(&monitor, &props);
    dbus_message_iter_close_container(&monitors, &monitor);
  }
  dbus_message_iter_close_container(&args, &monitors);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "(iiduba(ssss)a{sv})", &logicals);
  for (int i = 0; i < 2; ++i) {
    dbus_message_iter_open_container(&logicals, DBUS_TYPE_STRUCT, nullptr, &logical);
    const dbus_int32_t x = i == 0 ? 0 : 1280, y = 0;
    const double scale = 1;
    const dbus_uint32_t transform = 0;
    const dbus_bool_t primary = i == 0;
    dbus_message_iter_append_basic(&logical, DBUS_TYPE_INT32, &x);
    dbus_message_iter_append_basic(&logical, DBUS_TYPE_INT32, &y);
    dbus_message_iter_append_basic(&logical, DBUS_TYPE_DOUBLE, &scale);
    dbus_message_iter_append_basic(&logical, DBUS_TYPE_UINT32, &transform);
    dbus_message_iter_append_basic(&logical, DBUS_TYPE_BOOLEAN, &primary);
    dbus_message_iter_open_container(&logical, DBUS_TYPE_ARRAY, "(ssss)", &identities);
    dbus_message_iter_open_container(&identities, DBUS_TYPE_STRUCT, nullptr, &identity);
    const char* vendor = "v";
    dbus_message_iter_append_basic(&identity, DBUS_TYPE_STRING, &names[i]);
    for (int k = 0; k < 3; ++k) dbus_message_iter_append_basic(&identity, DBUS_TYPE_STRING, &vendor);
    dbus_message_iter_close_container(&identities, &identity);
    dbus_message_iter_close_container(&logical, &identities);
    dbus_message_iter_open_container(&logical, DBUS_TYPE_ARRAY, "{sv}", &props);
    dbus_message_iter_close_container(&logical, &props);
    dbus_message_iter_close_container(&logicals, &logical);
  }
  dbus_message_iter_close_container(&args, &logicals);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &props);
  const char* key = "layout-mode";
  dbus_message_iter_open_container(&props, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "u", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &layoutMode);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&props, &entry);
  dbus_message_iter_close_container(&args, &props);
  return message;
}

TEST(DisplayState, ReadsMonitorsModesAndTheLayoutMode) {
  for (const uint32_t layout : {1u, 2u}) {
    DbusMessagePtr message = currentState(layout);
    const auto state = readDisplayState(message.get());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->layoutMode, layout == 1 ? LayoutMode::Logical : LayoutMode::Physical);
    const auto monitors = monitorGeometry(*state);
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[1].connector, "Meta-1");
    EXPECT_EQ(monitors[1].frame.x, 1280);
    EXPECT_EQ(monitors[1].frame.width, 1024);
    EXPECT_EQ(monitors[1].frame.height, 768);
  }
  DbusMessagePtr truncated(dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN));
  const dbus_uint32_t serial = 1;
  dbus_message_append_args(truncated.get(), DBUS_TYPE_UINT32, &serial, DBUS_TYPE_INVALID);
  EXPECT_FALSE(readDisplayState(truncated.get()));
  EXPECT_FALSE(readDisplayState(nullptr));
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::gnome
