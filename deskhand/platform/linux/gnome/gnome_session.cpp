#include "deskhand/platform/linux/gnome/gnome_session.h"

#include <X11/keysym.h>

#include <algorithm>
#include <thread>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

constexpr const char* REMOTE_DESKTOP_PATH = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* REMOTE_DESKTOP_INTERFACE = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* RD_SESSION_INTERFACE = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr const char* SCREEN_CAST_NAME = "org.gnome.Mutter.ScreenCast";
constexpr const char* SCREEN_CAST_PATH = "/org/gnome/Mutter/ScreenCast";
constexpr const char* SCREEN_CAST_INTERFACE = "org.gnome.Mutter.ScreenCast";
constexpr const char* SC_SESSION_INTERFACE = "org.gnome.Mutter.ScreenCast.Session";
constexpr const char* SC_STREAM_INTERFACE = "org.gnome.Mutter.ScreenCast.Stream";
constexpr const char* DISPLAY_CONFIG_NAME = "org.gnome.Mutter.DisplayConfig";
constexpr const char* DISPLAY_CONFIG_PATH = "/org/gnome/Mutter/DisplayConfig";
constexpr const char* DISPLAY_CONFIG_INTERFACE = "org.gnome.Mutter.DisplayConfig";
constexpr const char* PROPERTIES_INTERFACE = "org.freedesktop.DBus.Properties";

// An input call is answered by mutter's main loop at once; this long means it is not coming.
constexpr auto INPUT_CALL_BUDGET = std::chrono::milliseconds(500);
// Once an input call went unanswered, each later event first asks whether mutter answers again,
// this briefly, so a stopped mutter costs one budget and not one per event.
constexpr auto STALLED_PING_BUDGET = std::chrono::milliseconds(20);
constexpr auto STOP_BUDGET = std::chrono::milliseconds(200);
constexpr int MAX_MESSAGES_AT_ONCE = 64;
// After the warm-up events, a pause for the new devices. Measured under headless mutter 43: with
// the two events and no pause, 0 of 8 first clicks and first keys after start were lost; without
// the Shift tap, 8 of 8 first keys were (bench/RESULTS.md).
constexpr auto WARM_UP_SETTLE = std::chrono::milliseconds(50);
// The screen-cast stream's cursor mode: the pointer is never drawn into the picture.
constexpr uint32_t CURSOR_MODE_HIDDEN = 0;

std::optional<std::string> callForPath(DbusLink& link, DbusMessagePtr message, Deadline deadline) {
  DbusMessagePtr reply = link.call(std::move(message), deadline);
  return firstString(reply.get(), DBUS_TYPE_OBJECT_PATH);
}

}  // namespace

bool remoteDesktopOffered(Deadline deadline) {
  const std::unique_ptr<DbusLink> link = DbusLink::openSessionBus(deadline);
  return link && link->nameOwner(REMOTE_DESKTOP_NAME, deadline).has_value();
}

std::unique_ptr<GnomeSession> GnomeSession::connect(Deadline deadline) {
  std::unique_ptr<GnomeSession> session(new GnomeSession());
  session->link_ = DbusLink::openSessionBus(deadline);
  if (!session->link_) return nullptr;
  if (!session->start(deadline)) return nullptr;
  session->warmUp(deadline);
  return session;
}

bool GnomeSession::start(Deadline deadline) {
  DbusLink& link = *link_;
  // Every call goes to the one process that owns the remote-desktop name, and only its signals
  // are listened to: another peer cannot stand in for it.
  const auto owner = link.nameOwner(REMOTE_DESKTOP_NAME, deadline);
  if (!owner || link.nameOwner(SCREEN_CAST_NAME, deadline) != owner ||
      link.nameOwner(DISPLAY_CONFIG_NAME, deadline) != owner) {
    return false;
  }
  mutter_ = *owner;
  if (!link.addMatch("type='signal',sender='" + mutter_ + "'", deadline) ||
      !link.addMatch("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                     "member='NameOwnerChanged',arg0='" +
                         std::string(REMOTE_DESKTOP_NAME) + "'",
                     deadline)) {
    return false;
  }

  const auto monitors = currentMonitors(deadline);
  if (!monitors || monitors->empty()) return false;

  const auto rdPath =
      callForPath(link, methodCall(mutter_, REMOTE_DESKTOP_PATH, REMOTE_DESKTOP_INTERFACE, "CreateSession"), deadline);
  if (!rdPath) return false;
  remoteDesktopPath_ = *rdPath;
  clipboard_ = std::make_unique<SessionClipboard>(link, mutter_, remoteDesktopPath_);

  DbusMessagePtr get = methodCall(mutter_, remoteDesktopPath_, PROPERTIES_INTERFACE, "Get");
  const char* interface = RD_SESSION_INTERFACE;
  const char* property = "SessionId";
  if (!get || !dbus_message_append_args(get.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                        DBUS_TYPE_INVALID)) {
    return false;
  }
  DbusMessagePtr idReply = link.call(std::move(get), deadline);
  const auto sessionId = readStringProperty(idReply.get());
  if (!sessionId) return false;

  DbusMessagePtr create = methodCall(mutter_, SCREEN_CAST_PATH, SCREEN_CAST_INTERFACE, "CreateSession");
  if (!create || !appendOptions(create.get(), {{"remote-desktop-session-id", *sessionId}})) return false;
  const auto scPath = callForPath(link, std::move(create), deadline);
  if (!scPath) return false;
  screenCastPath_ = *scPath;

  for (const MonitorGeometry& monitor : *monitors) {
    DbusMessagePtr record = methodCall(mutter_, screenCastPath_, SC_SESSION_INTERFACE, "RecordMonitor");
    const char* connector = monitor.connector.c_str();
    if (!record || !dbus_message_append_args(record.get(), DBUS_TYPE_STRING, &connector, DBUS_TYPE_INVALID) ||
        !appendOptions(record.get(), {{"cursor-mode", CURSOR_MODE_HIDDEN}})) {
      return false;
    }
    const auto streamPath = callForPath(link, std::move(record), deadline);
    if (!streamPath) return false;
    streams_.push_back(MonitorStream{monitor, *streamPath, 0});
  }

  // The linked screen-cast session starts with the remote-desktop one.
  if (!link.call(methodCall(mutter_, remoteDesktopPath_, RD_SESSION_INTERFACE, "Start"), deadline)) return false;
  const auto announced = [this] {
    return std::all_of(streams_.begin(), streams_.end(), [](const MonitorStream& s) { return s.nodeId != 0; });
  };
  if (!pumpUntil(announced, deadline)) return false;

  frames_ = PipewireFrames::connect(deadline);
  if (frames_) {
    for (const MonitorStream& stream : streams_) frames_->follow(stream.nodeId, deadline);
  }
  clipboard_->enable(deadline);
  return healthy();
}

void GnomeSession::warmUp(Deadline deadline) {
  // A motion that moves nothing and a Shift tap make mutter create the session's pointer and
  // keyboard; events sent before those exist, or before the streams run, are lost.
  const double none = 0;
  notify("NotifyPointerMotionRelative", DBUS_TYPE_DOUBLE, &none, DBUS_TYPE_DOUBLE, &none);
  typeKeysym(XK_Shift_L);
  pumpUntil([] { return false; }, std::min(deadline, std::chrono::steady_clock::now() + WARM_UP_SETTLE));
}

GnomeSession::~GnomeSession() {
  if (!link_) return;
  if (healthy() && !remoteDesktopPath_.empty()) {
    releaseAll();
    link_->call(methodCall(mutter_, remoteDesktopPath_, RD_SESSION_INTERFACE, "Stop"),
                std::chrono::steady_clock::now() + STOP_BUDGET);
  }
  frames_.reset();
}

bool GnomeSession::healthy() const { return link_ && link_->connected() && !closed_; }

void GnomeSession::handle(DbusMessagePtr message) {
  DBusMessage* m = message.get();
  if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_SIGNAL) return;
  if (dbus_message_is_signal(m, DBUS_INTERFACE_LOCAL, "Disconnected")) {
    closed_ = true;
    return;
  }
  const char* sender = dbus_message_get_sender(m);
  if (dbus_message_is_signal(m, "org.freedesktop.DBus", "NameOwnerChanged")) {
    // Only the bus itself speaks for names.
    if (!sender || std::string_view(sender) != "org.freedesktop.DBus") return;
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING,
                              &newOwner, DBUS_TYPE_INVALID) &&
        std::string_view(name) == REMOTE_DESKTOP_NAME && newOwner != mutter_) {
      closed_ = true;
    }
    return;
  }
  if (!sender || sender != mutter_) return;
  if (clipboard_ && clipboard_->handle(m)) return;
  if (dbus_message_is_signal(m, RD_SESSION_INTERFACE, "Closed") &&
      dbus_message_has_path(m, remoteDesktopPath_.c_str())) {
    closed_ = true;
    return;
  }
  if (dbus_message_is_signal(m, DISPLAY_CONFIG_INTERFACE, "MonitorsChanged")) {
    // The streams record the monitors as they were: a new session records them as they are
    // (the worker makes it at its next job).
    closed_ = true;
    return;
  }
  if (dbus_message_is_signal(m, SC_STREAM_INTERFACE, "PipeWireStreamAdded")) {
    const char* path = dbus_message_get_path(m);
    const auto node = firstUint32(m);
    for (MonitorStream& stream : streams_) {
      if (path && stream.path == path && node) stream.nodeId = *node;
    }
  }
}

bool GnomeSession::pumpUntil(const std::function<bool()>& done, Deadline deadline) {
  for (;;) {
    if (done()) return true;
    if (!healthy()) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      handleQueued();  // what came already still counts, but nothing more is waited for
      return done();
    }
    DbusMessagePtr message = link_->nextMessage(deadline);
    if (!message) return done();
    handle(std::move(message));
  }
}

void GnomeSession::handleQueued() {
  // Bounded: any peer may send messages to our name, and a flood of them must not keep the
  // worker from its jobs.
  for (int i = 0; i < MAX_MESSAGES_AT_ONCE && healthy(); ++i) {
    DbusMessagePtr message = link_->nextMessage(std::chrono::steady_clock::now());
    if (!message) break;
    handle(std::move(message));
  }
}

bool GnomeSession::dispatchOnce(Deadline deadline, int wakeFd) {
  if (!healthy()) return false;
  if (DbusMessagePtr message = link_->nextMessage(deadline, wakeFd)) handle(std::move(message));
  // Signals that came with it are handled before the next job.
  handleQueued();
  return healthy();
}

std::optional<std::vector<MonitorGeometry>> GnomeSession::currentMonitors(Deadline deadline) {
  DbusMessagePtr reply = link_->call(methodCall(mutter_.empty() ? DISPLAY_CONFIG_NAME : mutter_, DISPLAY_CONFIG_PATH,
                                                DISPLAY_CONFIG_INTERFACE, "GetCurrentState"),
                                     deadline);
  const auto state = readDisplayState(reply.get());
  if (!state) return std::nullopt;
  return monitorGeometry(*state);
}

template <class... TypesAndValues>
bool GnomeSession::notify(const char* method, TypesAndValues... typesAndValues) {
  if (!healthy() || !answering()) return false;
  DbusMessagePtr message = methodCall(mutter_, remoteDesktopPath_, RD_SESSION_INTERFACE, method);
  if (!message || !dbus_message_append_args(message.get(), typesAndValues..., DBUS_TYPE_INVALID)) return false;
  bool unanswered = false;
  const bool answered =
      link_->call(std::move(message), std::chrono::steady_clock::now() + INPUT_CALL_BUDGET, &unanswered) != nullptr;
  if (unanswered) responsive_ = false;
  // Signals that came meanwhile (clipboard transfers) are answered now rather than after the
  // request.
  handleQueued();
  return answered;
}

std::optional<Point> GnomeSession::movePointer(const Point& point) {
  std::vector<MonitorGeometry> monitors;
  for (const MonitorStream& stream : streams_) monitors.push_back(stream.monitor);
  const auto target = streamPointFor(point, monitors);
  if (!target) return std::nullopt;
  const char* stream = streams_[target->monitor].path.c_str();
  const double x = target->x;
  const double y = target->y;
  if (!notify("NotifyPointerMotionAbsolute", DBUS_TYPE_STRING, &stream, DBUS_TYPE_DOUBLE, &x, DBUS_TYPE_DOUBLE, &y)) {
    return std::nullopt;
  }
  return layoutPointFor(*target, monitors[target->monitor]);
}

void GnomeSession::pointerButton(uint32_t evdevCode, bool press) {
  const dbus_int32_t code = static_cast<dbus_int32_t>(evdevCode);
  const dbus_bool_t state = press ? TRUE : FALSE;
  const bool sent = notify("NotifyPointerButton", DBUS_TYPE_INT32, &code, DBUS_TYPE_BOOLEAN, &state);
  if (press) {
    if (sent) heldButtons_.push_back(evdevCode);
  } else if (const auto it = std::find(heldButtons_.begin(), heldButtons_.end(), evdevCode); it != heldButtons_.end()) {
    heldButtons_.erase(it);
  }
}

void GnomeSession::scroll(uint32_t axis, int32_t notches) {
  if (notches == 0) return;  // mutter refuses a step count of 0
  const dbus_uint32_t a = axis;
  const dbus_int32_t steps = notches;
  notify("NotifyPointerAxisDiscrete", DBUS_TYPE_UINT32, &a, DBUS_TYPE_INT32, &steps);
}

void GnomeSession::pressKeysym(KeySymbol keysym) {
  const dbus_uint32_t sym = keysym;
  const dbus_bool_t down = TRUE;
  if (notify("NotifyKeyboardKeysym", DBUS_TYPE_UINT32, &sym, DBUS_TYPE_BOOLEAN, &down)) heldKeysyms_.push_back(keysym);
}

void GnomeSession::releaseKeysym(KeySymbol keysym) {
  const auto held = std::find(heldKeysyms_.rbegin(), heldKeysyms_.rend(), keysym);
  if (held == heldKeysyms_.rend()) return;
  heldKeysyms_.erase(std::next(held).base());
  const dbus_uint32_t sym = keysym;
  const dbus_bool_t down = FALSE;
  notify("NotifyKeyboardKeysym", DBUS_TYPE_UINT32, &sym, DBUS_TYPE_BOOLEAN, &down);
}

void GnomeSession::typeKeysym(KeySymbol keysym) {
  pressKeysym(keysym);
  releaseKeysym(keysym);
}

void GnomeSession::holdModifiers(uint64_t flags) {
  for (const KeySymbol keysym : modifierKeysymsForFlags(flags)) {
    if (std::find(heldKeysyms_.begin(), heldKeysyms_.end(), keysym) == heldKeysyms_.end()) pressKeysym(keysym);
  }
}

void GnomeSession::releaseModifiers(uint64_t flags) {
  const std::vector<KeySymbol> keysyms = modifierKeysymsForFlags(flags);
  for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) releaseKeysym(*it);
}

bool GnomeSession::answering() {
  if (responsive_) return true;
  DbusMessagePtr ping = methodCall(mutter_, REMOTE_DESKTOP_PATH, "org.freedesktop.DBus.Peer", "Ping");
  responsive_ = link_->call(std::move(ping), std::chrono::steady_clock::now() + STALLED_PING_BUDGET) != nullptr;
  return responsive_;
}

bool GnomeSession::paste(const std::string& utf8, Deadline deadline) {
  if (!clipboard_ || !healthy() || !answering()) return false;
  return clipboard_->paste(
      utf8,
      [this] {
        pressKeysym(XK_Control_L);
        typeKeysym(XK_v);
        releaseKeysym(XK_Control_L);
      },
      [this](const std::function<bool()>& done, Deadline until) { return pumpUntil(done, until); }, deadline);
}

void GnomeSession::releaseAll() {
  while (!heldKeysyms_.empty()) releaseKeysym(heldKeysyms_.back());
  while (!heldButtons_.empty()) pointerButton(heldButtons_.back(), false);
}

}  // namespace deskhand::platform::linuxdesk::gnome
