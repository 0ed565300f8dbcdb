#include "deskhand/platform/linux/gnome/dbus_values.h"

#include <functional>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

// Typed reads at an iterator; each checks the type first and moves on after reading.
bool readBasic(DBusMessageIter* it, int type, void* out) {
  if (dbus_message_iter_get_arg_type(it) != type) return false;
  dbus_message_iter_get_basic(it, out);
  dbus_message_iter_next(it);
  return true;
}
std::optional<std::string> readString(DBusMessageIter* it, int type = DBUS_TYPE_STRING) {
  const char* text = nullptr;
  if (!readBasic(it, type, &text) || !text) return std::nullopt;
  return std::string(text);
}

// Calls `each` with an iterator at every element of the container at `it` (an array or a
// struct, by `type`), then moves on. False when the type differs or `each` refuses an element.
bool forEach(DBusMessageIter* it, int type, const std::function<bool(DBusMessageIter*)>& each) {
  if (dbus_message_iter_get_arg_type(it) != type) return false;
  DBusMessageIter inner;
  dbus_message_iter_recurse(it, &inner);
  while (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID) {
    if (type == DBUS_TYPE_STRUCT) {
      // A struct's members are read by `each` one after another from one iterator.
      if (!each(&inner)) return false;
      break;
    }
    DBusMessageIter element = inner;
    if (!each(&element)) return false;
    dbus_message_iter_next(&inner);
  }
  dbus_message_iter_next(it);
  return true;
}

std::optional<std::vector<std::string>> readStrings(DBusMessageIter* it) {
  std::vector<std::string> out;
  const bool ok = forEach(it, DBUS_TYPE_ARRAY, [&](DBusMessageIter* e) {
    auto s = readString(e);
    if (s) out.push_back(std::move(*s));
    return s.has_value();
  });
  if (!ok) return std::nullopt;
  return out;
}

// Walks an a{sv} at `it`, handing each key and an iterator at the variant's content to `each`;
// entries `each` does not know are skipped by returning true.
bool forEachOption(DBusMessageIter* it, const std::function<bool(const std::string&, DBusMessageIter*)>& each) {
  return forEach(it, DBUS_TYPE_ARRAY, [&](DBusMessageIter* entry) {
    if (dbus_message_iter_get_arg_type(entry) != DBUS_TYPE_DICT_ENTRY) return false;
    DBusMessageIter pair;
    dbus_message_iter_recurse(entry, &pair);
    const auto key = readString(&pair);
    if (!key || dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_VARIANT) return false;
    DBusMessageIter value;
    dbus_message_iter_recurse(&pair, &value);
    return each(*key, &value);
  });
}

bool appendVariant(DBusMessageIter* entry, const OptionValue& value) {
  DBusMessageIter variant;
  if (const auto* text = std::get_if<std::string>(&value)) {
    const char* c = text->c_str();
    return dbus_message_iter_open_container(entry, DBUS_TYPE_VARIANT, "s", &variant) &&
           dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &c) &&
           dbus_message_iter_close_container(entry, &variant);
  }
  if (const auto* number = std::get_if<uint32_t>(&value)) {
    const dbus_uint32_t n = *number;
    return dbus_message_iter_open_container(entry, DBUS_TYPE_VARIANT, "u", &variant) &&
           dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &n) &&
           dbus_message_iter_close_container(entry, &variant);
  }
  const auto& list = std::get<std::vector<std::string>>(value);
  DBusMessageIter array;
  if (!dbus_message_iter_open_container(entry, DBUS_TYPE_VARIANT, "as", &variant) ||
      !dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &array)) {
    return false;
  }
  for (const std::string& item : list) {
    const char* c = item.c_str();
    if (!dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &c)) return false;
  }
  return dbus_message_iter_close_container(&variant, &array) && dbus_message_iter_close_container(entry, &variant);
}

std::optional<PhysicalMonitor> readPhysicalMonitor(DBusMessageIter* it) {
  PhysicalMonitor monitor;
  bool ok = forEach(it, DBUS_TYPE_STRUCT, [&](DBusMessageIter* m) {
    // (ssss) connector, vendor, product, serial
    bool identity = forEach(m, DBUS_TYPE_STRUCT, [&](DBusMessageIter* s) {
      auto connector = readString(s);
      if (connector) monitor.connector = *connector;
      return connector.has_value();
    });
    if (!identity) return false;
    // a(siiddada{sv}) modes
    return forEach(m, DBUS_TYPE_ARRAY, [&](DBusMessageIter* entry) {
      return forEach(entry, DBUS_TYPE_STRUCT, [&](DBusMessageIter* f) {
        MonitorMode mode;
        double refresh = 0, preferredScale = 0;
        if (!readString(f) || !readBasic(f, DBUS_TYPE_INT32, &mode.width) ||
            !readBasic(f, DBUS_TYPE_INT32, &mode.height) || !readBasic(f, DBUS_TYPE_DOUBLE, &refresh) ||
            !readBasic(f, DBUS_TYPE_DOUBLE, &preferredScale)) {
          return false;
        }
        dbus_message_iter_next(f);  // ad supported scales
        const bool props = forEachOption(f, [&](const std::string& key, DBusMessageIter* v) {
          dbus_bool_t flag = FALSE;
          if (key == "is-current" && readBasic(v, DBUS_TYPE_BOOLEAN, &flag)) mode.current = flag;
          return true;
        });
        monitor.modes.push_back(mode);
        return props;
      });
    });
  });
  if (!ok || monitor.connector.empty()) return std::nullopt;
  return monitor;
}

std::optional<LogicalMonitor> readLogicalMonitor(DBusMessageIter* it) {
  LogicalMonitor logical;
  const bool ok = forEach(it, DBUS_TYPE_STRUCT, [&](DBusMessageIter* f) {
    dbus_bool_t primary = FALSE;
    if (!readBasic(f, DBUS_TYPE_INT32, &logical.x) || !readBasic(f, DBUS_TYPE_INT32, &logical.y) ||
        !readBasic(f, DBUS_TYPE_DOUBLE, &logical.scale) || !readBasic(f, DBUS_TYPE_UINT32, &logical.transform) ||
        !readBasic(f, DBUS_TYPE_BOOLEAN, &primary)) {
      return false;
    }
    logical.primary = primary;
    return forEach(f, DBUS_TYPE_ARRAY, [&](DBusMessageIter* entry) {
      return forEach(entry, DBUS_TYPE_STRUCT, [&](DBusMessageIter* s) {
        auto connector = readString(s);
        if (connector) logical.connectors.push_back(*connector);
        return connector.has_value();
      });
    });
  });
  if (!ok) return std::nullopt;
  return logical;
}

}  // namespace

bool appendOptions(DBusMessage* message, const std::vector<Option>& options) {
  DBusMessageIter args, dict;
  dbus_message_iter_init_append(message, &args);
  if (!dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict)) return false;
  for (const Option& option : options) {
    DBusMessageIter entry;
    const char* key = option.key.c_str();
    if (!dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
        !dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) || !appendVariant(&entry, option.value) ||
        !dbus_message_iter_close_container(&dict, &entry)) {
      return false;
    }
  }
  return dbus_message_iter_close_container(&args, &dict);
}

std::optional<std::string> firstString(DBusMessage* message, int type) {
  DBusMessageIter it;
  if (!message || !dbus_message_iter_init(message, &it)) return std::nullopt;
  return readString(&it, type);
}

std::optional<uint32_t> firstUint32(DBusMessage* message) {
  DBusMessageIter it;
  dbus_uint32_t value = 0;
  if (!message || !dbus_message_iter_init(message, &it) || !readBasic(&it, DBUS_TYPE_UINT32, &value)) {
    return std::nullopt;
  }
  return value;
}

int firstUnixFd(DBusMessage* message) {
  DBusMessageIter it;
  int fd = -1;
  if (!message || !dbus_message_iter_init(message, &it) || !readBasic(&it, DBUS_TYPE_UNIX_FD, &fd)) return -1;
  return fd;  // libdbus hands out a duplicate of its own: ours to close
}

std::optional<SelectionTransfer> readSelectionTransfer(DBusMessage* message) {
  DBusMessageIter it;
  SelectionTransfer transfer;
  if (!message || !dbus_message_iter_init(message, &it)) return std::nullopt;
  auto mime = readString(&it);
  if (!mime || !readBasic(&it, DBUS_TYPE_UINT32, &transfer.serial)) return std::nullopt;
  transfer.mimeType = std::move(*mime);
  return transfer;
}

std::optional<SelectionOwner> readSelectionOwner(DBusMessage* message) {
  DBusMessageIter it;
  if (!message || !dbus_message_iter_init(message, &it)) return std::nullopt;
  SelectionOwner owner;
  const bool ok = forEachOption(&it, [&](const std::string& key, DBusMessageIter* v) {
    if (key == "mime-types") {
      // mutter sends the list inside a struct, "(as)"; a bare "as" is read too.
      DBusMessageIter inner;
      if (dbus_message_iter_get_arg_type(v) == DBUS_TYPE_STRUCT) {
        dbus_message_iter_recurse(v, &inner);
        v = &inner;
      }
      if (auto types = readStrings(v)) owner.mimeTypes = std::move(*types);
    } else if (key == "session-is-owner") {
      dbus_bool_t flag = FALSE;
      if (readBasic(v, DBUS_TYPE_BOOLEAN, &flag)) owner.sessionIsOwner = flag;
    }
    return true;
  });
  if (!ok) return std::nullopt;
  return owner;
}

std::optional<std::string> readStringProperty(DBusMessage* message) {
  DBusMessageIter it;
  if (!message || !dbus_message_iter_init(message, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT) {
    return std::nullopt;
  }
  DBusMessageIter value;
  dbus_message_iter_recurse(&it, &value);
  return readString(&value);
}

std::optional<DisplayState> readDisplayState(DBusMessage* message) {
  DBusMessageIter it;
  dbus_uint32_t serial = 0;
  if (!message || !dbus_message_iter_init(message, &it) || !readBasic(&it, DBUS_TYPE_UINT32, &serial)) {
    return std::nullopt;
  }
  DisplayState state;
  const bool monitors = forEach(&it, DBUS_TYPE_ARRAY, [&](DBusMessageIter* e) {
    auto monitor = readPhysicalMonitor(e);
    if (monitor) state.monitors.push_back(std::move(*monitor));
    return monitor.has_value();
  });
  const bool logical = monitors && forEach(&it, DBUS_TYPE_ARRAY, [&](DBusMessageIter* e) {
                         auto monitor = readLogicalMonitor(e);
                         if (monitor) state.logicalMonitors.push_back(std::move(*monitor));
                         return monitor.has_value();
                       });
  if (!logical) return std::nullopt;
  forEachOption(&it, [&](const std::string& key, DBusMessageIter* v) {
    dbus_uint32_t mode = 0;
    if (key == "layout-mode" && readBasic(v, DBUS_TYPE_UINT32, &mode)) {
      state.layoutMode =
          mode == static_cast<uint32_t>(LayoutMode::Logical) ? LayoutMode::Logical : LayoutMode::Physical;
    }
    return true;
  });
  return state;
}

}  // namespace deskhand::platform::linuxdesk::gnome
