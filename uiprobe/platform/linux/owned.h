#pragma once
// Owning pointers for the handle kinds of uiprobe's Linux backend: each frees its handle the
// one right way on every path.

#include <dbus/dbus.h>
#include <glib-object.h>
#include <glib.h>

#include <memory>

// Xlib's, declared here rather than through <X11/Xlib.h>, whose macros (None, Bool, Status)
// would follow this header everywhere.
extern "C" int XFree(void* data);

namespace uiprobe::platform::linuxdesk {

// A reference to a GObject (AtspiAccessible, AtspiStateSet, interfaces).
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Strings and other memory from g_malloc.
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;
template <class T>
using GMallocPtr = std::unique_ptr<T, GFree>;

// A GArray together with its elements' storage.
struct GArrayFree {
  void operator()(GArray* array) const { g_array_free(array, TRUE); }
};
using GArrayPtr = std::unique_ptr<GArray, GArrayFree>;

struct GHashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using GHashTablePtr = std::unique_ptr<GHashTable, GHashTableUnref>;

// What Xlib allocates for a reply (property data, child lists).
struct XFreeDeleter {
  void operator()(void* memory) const { XFree(memory); }
};
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

struct DbusMessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using DbusMessagePtr = std::unique_ptr<DBusMessage, DbusMessageUnref>;

}  // namespace uiprobe::platform::linuxdesk
