#include "deskhand/platform/linux/wayland/wayland_session.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "deskhand/platform/linux/wayland/virtual_keyboard.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

// The daemon writes nothing but its answers: libwayland's complaints go nowhere.
void silentLog(const char*, va_list) {}

int millisUntil(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count() + 1, 0, 60'000));
}

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

enum ToplevelState : uint32_t { TOPLEVEL_MINIMIZED = 1 };

}  // namespace

uint32_t eventTimeMillis() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

struct SessionListeners {
  static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* s = static_cast<WaylandSession*>(data);
    const std::string_view id(interface);
    if (id == wl_seat_interface.name && !s->seat_) {
      s->seat_ = bind<wl_seat>(registry, name, &wl_seat_interface, version, 1);
    } else if (id == wl_shm_interface.name && !s->shm_) {
      s->shm_ = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (id == wl_output_interface.name) {
      s->addOutput(name, version);
    } else if (id == zxdg_output_manager_v1_interface.name && !s->xdgOutputManager_) {
      s->xdgOutputManager_ =
          bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
      for (auto& output : s->outputs_) s->watchOutput(*output);
    } else if (id == zwlr_virtual_pointer_manager_v1_interface.name && !s->pointerManager_) {
      s->pointerManager_ =
          bind<zwlr_virtual_pointer_manager_v1>(registry, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (id == zwp_virtual_keyboard_manager_v1_interface.name && !s->keyboardManager_) {
      s->keyboardManager_ =
          bind<zwp_virtual_keyboard_manager_v1>(registry, name, &zwp_virtual_keyboard_manager_v1_interface, version, 1);
    } else if (id == zwlr_screencopy_manager_v1_interface.name && !s->screencopy_) {
      s->screencopyVersion_ = std::min<uint32_t>(version, 3);
      s->screencopy_ =
          bind<zwlr_screencopy_manager_v1>(registry, name, &zwlr_screencopy_manager_v1_interface, version, 3);
    } else if (id == zwlr_foreign_toplevel_manager_v1_interface.name && !s->toplevelManager_) {
      s->toplevelManager_ = bind<zwlr_foreign_toplevel_manager_v1>(
          registry, name, &zwlr_foreign_toplevel_manager_v1_interface, version, 3);
      zwlr_foreign_toplevel_manager_v1_add_listener(s->toplevelManager_, &TOPLEVEL_MANAGER, s);
    }
  }
  static void globalRemove(void* data, wl_registry*, uint32_t name) {
    static_cast<WaylandSession*>(data)->removeGlobal(name);
  }

  // wl_output: only its name matters (xdg-output gives the geometry).
  static void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                             int32_t) {}
  static void outputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
  static void outputDone(void*, wl_output*) {}
  static void outputScale(void*, wl_output*, int32_t) {}
  static void outputName(void* data, wl_output*, const char* name) {
    auto* output = static_cast<Output*>(data);
    if (output->name.empty()) output->name = name;
  }
  static void outputDescription(void*, wl_output*, const char*) {}

  static void xdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
  }
  static void xdgSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->width = width;
    output->height = height;
  }
  static void xdgDone(void*, zxdg_output_v1*) {}
  static void xdgName(void* data, zxdg_output_v1*, const char* name) { static_cast<Output*>(data)->name = name; }
  static void xdgDescription(void*, zxdg_output_v1*, const char*) {}

  static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<WaylandSession*>(data)->addToplevel(handle);
  }
  static void toplevelsFinished(void*, zwlr_foreign_toplevel_manager_v1*) {}

  static Toplevel* find(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto& toplevels = static_cast<WaylandSession*>(data)->toplevels_;
    const auto found =
        std::find_if(toplevels.begin(), toplevels.end(), [handle](const auto& t) { return t->handle == handle; });
    return found == toplevels.end() ? nullptr : found->get();
  }
  static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
  static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* appId) {
    if (Toplevel* t = find(data, handle)) t->appId = appId;
  }
  static void outputEnter(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_output* output) {
    if (Toplevel* t = find(data, handle)) t->outputs.insert(output);
  }
  static void outputLeave(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_output* output) {
    if (Toplevel* t = find(data, handle)) t->outputs.erase(output);
  }
  static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
    Toplevel* t = find(data, handle);
    if (!t) return;
    t->minimized = false;
    const auto* entries = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
      if (entries[i] == TOPLEVEL_MINIMIZED) t->minimized = true;
    }
  }
  static void toplevelDone(void*, zwlr_foreign_toplevel_handle_v1*) {}
  static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<WaylandSession*>(data)->removeToplevel(handle);
  }
  static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

  static constexpr wl_registry_listener REGISTRY{global, globalRemove};
  static constexpr wl_output_listener OUTPUT{outputGeometry, outputMode, outputDone,
                                             outputScale,    outputName, outputDescription};
  static constexpr zxdg_output_v1_listener XDG_OUTPUT{xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription};
  static constexpr zwlr_foreign_toplevel_manager_v1_listener TOPLEVEL_MANAGER{toplevel, toplevelsFinished};
  static constexpr zwlr_foreign_toplevel_handle_v1_listener TOPLEVEL{title, appId,        outputEnter, outputLeave,
                                                                     state, toplevelDone, closed,      parent};
};

std::unique_ptr<WaylandSession> WaylandSession::connect(Deadline deadline, bool* offeredWlroots, bool* displaySet) {
  if (offeredWlroots) *offeredWlroots = false;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (displaySet) *displaySet = name && *name;
  if (!name || !*name) return nullptr;
  wl_log_set_handler_client(silentLog);
  std::unique_ptr<WaylandSession> session(new WaylandSession());
  session->display_ = wl_display_connect(name);
  if (!session->display_) return nullptr;
  session->registry_ = wl_display_get_registry(session->display_);
  wl_registry_add_listener(session->registry_, &SessionListeners::REGISTRY, session.get());
  if (!session->roundtrip(deadline)) return nullptr;
  if (!session->hasEverythingNeeded()) return nullptr;
  if (offeredWlroots) *offeredWlroots = true;

  session->pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(session->pointerManager_, session->seat_);
  session->keyboardDevice_ =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(session->keyboardManager_, session->seat_);
  session->keyboard_ = VirtualKeyboard::make(session->keyboardDevice_);
  // Outputs' geometry, the toplevels, and whether the compositor accepted the devices.
  if (!session->keyboard_ || !session->roundtrip(deadline)) return nullptr;
  return session;
}

WaylandSession::~WaylandSession() {
  if (!display_) return;
  keyboard_.reset();
  for (auto& toplevel : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
  for (auto& output : outputs_) {
    if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
    wl_output_destroy(output->output);
  }
  if (keyboardDevice_) zwp_virtual_keyboard_v1_destroy(keyboardDevice_);
  if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
  if (toplevelManager_) zwlr_foreign_toplevel_manager_v1_destroy(toplevelManager_);
  if (screencopy_) zwlr_screencopy_manager_v1_destroy(screencopy_);
  if (keyboardManager_) zwp_virtual_keyboard_manager_v1_destroy(keyboardManager_);
  if (pointerManager_) zwlr_virtual_pointer_manager_v1_destroy(pointerManager_);
  if (xdgOutputManager_) zxdg_output_manager_v1_destroy(xdgOutputManager_);
  if (shm_) wl_shm_destroy(shm_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  if (healthy()) wl_display_flush(display_);
  wl_display_disconnect(display_);
}

bool WaylandSession::hasEverythingNeeded() const {
  return seat_ && shm_ && xdgOutputManager_ && pointerManager_ && keyboardManager_ && screencopy_;
}

bool WaylandSession::healthy() const { return display_ && !broken_ && wl_display_get_error(display_) == 0; }

bool WaylandSession::flush() {
  if (!healthy()) return false;
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) broken_ = true;
  return healthy();
}

bool WaylandSession::dispatchOnce(Deadline deadline, int wakeFd) {
  if (!healthy()) return false;
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) {
      broken_ = true;
      return false;
    }
  }
  bool wantWrite = false;
  if (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(display_);
      broken_ = true;
      return false;
    }
    wantWrite = true;  // the socket is full: wait until it drains
  }
  pollfd fds[2] = {{wl_display_get_fd(display_), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                   {wakeFd, POLLIN, 0}};
  const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, millisUntil(deadline));
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wl_display_read_events(display_) < 0) {
      broken_ = true;
      return false;
    }
  } else {
    wl_display_cancel_read(display_);
  }
  if (wl_display_dispatch_pending(display_) < 0) broken_ = true;
  return healthy();
}

bool WaylandSession::dispatchUntil(const std::function<bool()>& done, Deadline deadline, int wakeFd) {
  for (;;) {
    if (done()) return true;
    if (!healthy() || std::chrono::steady_clock::now() >= deadline) return false;
    if (!dispatchOnce(deadline, wakeFd)) return false;
    if (wakeFd >= 0) {
      pollfd wake{wakeFd, POLLIN, 0};
      if (poll(&wake, 1, 0) > 0) return done();
    }
  }
}

bool WaylandSession::roundtrip(Deadline deadline) {
  if (!healthy()) return false;
  bool answered = false;
  wl_callback* callback = wl_display_sync(display_);
  static constexpr wl_callback_listener LISTENER{
      [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
  wl_callback_add_listener(callback, &LISTENER, &answered);
  const bool ok = dispatchUntil([&] { return answered; }, deadline);
  // Destroyed either way: a late answer then finds no listener and the flag is never touched.
  wl_callback_destroy(callback);
  return ok;
}

void WaylandSession::addOutput(uint32_t name, uint32_t version) {
  auto output = std::make_unique<Output>();
  output->globalName = name;
  output->version = std::min<uint32_t>(version, 4);
  output->output = bind<wl_output>(registry_, name, &wl_output_interface, version, 4);
  wl_output_add_listener(output->output, &SessionListeners::OUTPUT, output.get());
  if (xdgOutputManager_) watchOutput(*output);
  outputs_.push_back(std::move(output));
}

void WaylandSession::watchOutput(Output& output) {
  if (output.xdgOutput) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager_, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &SessionListeners::XDG_OUTPUT, &output);
}

void WaylandSession::removeGlobal(uint32_t name) {
  const auto found =
      std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& o) { return o->globalName == name; });
  if (found == outputs_.end()) return;
  wl_output* gone = (*found)->output;
  for (auto& toplevel : toplevels_) toplevel->outputs.erase(gone);
  if ((*found)->xdgOutput) zxdg_output_v1_destroy((*found)->xdgOutput);
  if ((*found)->version >= 3) {
    wl_output_release(gone);
  } else {
    wl_output_destroy(gone);
  }
  outputs_.erase(found);
}

void WaylandSession::addToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
  auto toplevel = std::make_unique<Toplevel>();
  toplevel->handle = handle;
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &SessionListeners::TOPLEVEL, this);
  toplevels_.push_back(std::move(toplevel));
}

void WaylandSession::removeToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
  const auto found =
      std::find_if(toplevels_.begin(), toplevels_.end(), [handle](const auto& t) { return t->handle == handle; });
  if (found == toplevels_.end()) return;
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
  toplevels_.erase(found);
}

}  // namespace deskhand::platform::linuxdesk::wayland
