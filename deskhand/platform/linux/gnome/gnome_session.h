#pragma once
// One session of mutter's remote-desktop service with a linked screen-cast session, over one
// private connection to the session bus: one monitor stream per monitor (absolute pointer
// positions are given in a stream's coordinates, and the streams' frames are the screenshots),
// started once and warmed up (mutter loses the first pointer event and the first key of a new
// session), and kept until the daemon ends. Used by one thread at a time: the worker's. Every
// wait is bounded by a deadline, so a vanished mutter, bus or PipeWire costs the caller that
// deadline and nothing more.

#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/gnome/dbus_link.h"
#include "deskhand/platform/linux/gnome/monitor_layout.h"
#include "deskhand/platform/linux/gnome/pipewire_frames.h"
#include "deskhand/platform/linux/gnome/session_clipboard.h"
#include "deskhand/platform/linux/key_symbols.h"

namespace deskhand::platform::linuxdesk::gnome {

// The bus name of mutter's remote-desktop service, whose owner makes a session a GNOME one.
inline constexpr const char* REMOTE_DESKTOP_NAME = "org.gnome.Mutter.RemoteDesktop";

// Whether the session bus has an owner of REMOTE_DESKTOP_NAME, asked within the deadline.
bool remoteDesktopOffered(Deadline deadline);

struct MonitorStream {
  MonitorGeometry monitor;
  std::string path;     // the screen-cast stream object
  uint32_t nodeId = 0;  // its PipeWire node, once mutter announced it
};

class GnomeSession {
 public:
  // Creates, starts and warms up the sessions. Null when the bus, mutter's services or the
  // start fail, or not all of it is done by `deadline`.
  static std::unique_ptr<GnomeSession> connect(Deadline deadline);
  // Lets go of whatever is held and stops the session.
  ~GnomeSession();
  GnomeSession(const GnomeSession&) = delete;
  GnomeSession& operator=(const GnomeSession&) = delete;

  // False once the bus connection is lost, mutter left the bus, closed the session, or changed
  // its monitors.
  bool healthy() const;
  // Handles what the bus sends until the deadline, the wake fd, or a message; false when the
  // session is no longer healthy.
  bool dispatchOnce(Deadline deadline, int wakeFd);
  bool flush() { return healthy(); }

  // The monitors as DisplayConfig says now; absent when it does not answer.
  std::optional<std::vector<MonitorGeometry>> currentMonitors(Deadline deadline);
  const std::vector<MonitorStream>& streams() const { return streams_; }
  // The frames of the streams; null when PipeWire could not be reached.
  PipewireFrames* frames() const { return frames_.get(); }

  // Moves the pointer to a layout point; the layout point it went to, absent when no stream
  // takes it.
  std::optional<Point> movePointer(const Point& point);
  void pointerButton(uint32_t evdevCode, bool press);
  // Wheel notches on mutter's axes (0 vertical, 1 horizontal), positive down and right.
  void scroll(uint32_t axis, int32_t notches);

  void pressKeysym(KeySymbol keysym);
  void releaseKeysym(KeySymbol keysym);
  void typeKeysym(KeySymbol keysym);
  // Holds down (or lets go of) the modifier keys of a flag mask (FLAG_MASK_*).
  void holdModifiers(uint64_t flags);
  void releaseModifiers(uint64_t flags);
  // Types `utf8` through the clipboard: offers it, presses ctrl+v, answers the transfers, puts
  // the earlier clipboard text back. False when nobody took it before the deadline.
  bool paste(const std::string& utf8, Deadline deadline);
  // Lets go of every key, modifier and button held.
  void releaseAll();

 private:
  GnomeSession() = default;
  bool start(Deadline deadline);
  void warmUp(Deadline deadline);
  // Sends one of the session's input calls and waits for its answer (so events keep their order
  // and their timing), within INPUT_CALL_BUDGET.
  template <class... TypesAndValues>
  bool notify(const char* method, TypesAndValues... typesAndValues);
  void handle(DbusMessagePtr message);
  // Handles what is already queued, up to a bound.
  void handleQueued();
  // Whether mutter answers: at once while it did last time, else after a short ping.
  bool answering();
  bool pumpUntil(const std::function<bool()>& done, Deadline deadline);

  std::unique_ptr<DbusLink> link_;
  std::string mutter_;  // the unique bus name of mutter's services
  std::string remoteDesktopPath_;
  std::string screenCastPath_;
  std::vector<MonitorStream> streams_;
  std::unique_ptr<PipewireFrames> frames_;
  std::unique_ptr<SessionClipboard> clipboard_;
  std::vector<KeySymbol> heldKeysyms_;  // in the order pressed
  std::vector<uint32_t> heldButtons_;   // evdev codes, in the order pressed
  bool closed_ = false;
  bool responsive_ = true;
};

}  // namespace deskhand::platform::linuxdesk::gnome
