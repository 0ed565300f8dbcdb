#pragma once
// One connection to a wlroots compositor and what the backend keeps of it: the globals it binds,
// the outputs with their xdg-output geometry and names, the foreign toplevels, and the virtual
// pointer and keyboard, made once for the connection's life (a device that goes away takes the
// keyboard focus with it). Used by one thread at a time: the worker's, once connected. Every
// wait is bounded by a deadline, so a stopped or vanished compositor costs the caller that
// deadline and nothing more.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct zwlr_screencopy_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace deskhand::platform::linuxdesk::wayland {

using Deadline = std::chrono::steady_clock::time_point;

class VirtualKeyboard;

struct Output {
  uint32_t globalName = 0;
  uint32_t version = 0;
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  std::string name;  // xdg-output name (or wl_output name), such as "HEADLESS-1"
  int32_t x = 0;     // logical geometry in the output layout
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct Toplevel {
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  std::string appId;
  std::set<wl_output*> outputs;
  bool minimized = false;
};

class WaylandSession {
 public:
  // Connects to the compositor named by WAYLAND_DISPLAY and reads its globals, outputs and
  // toplevels. Absent when WAYLAND_DISPLAY is unset, nothing answers by `deadline`, or the
  // compositor lacks a virtual pointer, a virtual keyboard, screencopy, xdg-output, a seat or
  // shared memory. `offeredWlroots` and `displaySet` (when given) tell whether the globals were
  // there and whether WAYLAND_DISPLAY was set, even when no session comes back.
  static std::unique_ptr<WaylandSession> connect(Deadline deadline, bool* offeredWlroots = nullptr,
                                                 bool* displaySet = nullptr);
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  // False once the connection broke (compositor gone, protocol error); it never heals.
  bool healthy() const;

  // Reads and dispatches what the compositor sends until `done()` holds (true) or the deadline
  // passes or the connection breaks (false). `wakeFd`, when not -1, also ends the wait once
  // readable (it is not read).
  bool dispatchUntil(const std::function<bool()>& done, Deadline deadline, int wakeFd = -1);
  // Waits for one event batch, the wake fd, or the deadline; false when the connection broke.
  bool dispatchOnce(Deadline deadline, int wakeFd);
  // Until the compositor has handled every request sent so far.
  bool roundtrip(Deadline deadline);
  // Sends what is queued without waiting; false when the connection broke.
  bool flush();

  const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
  const std::vector<std::unique_ptr<Toplevel>>& toplevels() const { return toplevels_; }

  wl_shm* shm() const { return shm_; }
  zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
  uint32_t screencopyVersion() const { return screencopyVersion_; }
  zwlr_virtual_pointer_v1* pointer() const { return pointer_; }
  VirtualKeyboard& keyboard() const { return *keyboard_; }
  // Pointer buttons (evdev codes) this connection holds down, oldest first.
  std::vector<uint32_t>& heldButtons() { return heldButtons_; }

 private:
  WaylandSession() = default;
  bool hasEverythingNeeded() const;
  void addOutput(uint32_t name, uint32_t version);
  void watchOutput(Output& output);
  void removeGlobal(uint32_t name);
  void addToplevel(zwlr_foreign_toplevel_handle_v1* handle);
  void removeToplevel(zwlr_foreign_toplevel_handle_v1* handle);

  friend struct SessionListeners;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_shm* shm_ = nullptr;
  zxdg_output_manager_v1* xdgOutputManager_ = nullptr;
  zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
  zwlr_screencopy_manager_v1* screencopy_ = nullptr;
  uint32_t screencopyVersion_ = 0;
  zwlr_foreign_toplevel_manager_v1* toplevelManager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  zwp_virtual_keyboard_v1* keyboardDevice_ = nullptr;
  std::unique_ptr<VirtualKeyboard> keyboard_;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<std::unique_ptr<Toplevel>> toplevels_;
  std::vector<uint32_t> heldButtons_;
  bool broken_ = false;
};

// Milliseconds on the monotonic clock, as input events carry them.
uint32_t eventTimeMillis();

}  // namespace deskhand::platform::linuxdesk::wayland
