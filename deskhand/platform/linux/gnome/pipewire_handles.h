#pragma once
// Owners of the PipeWire objects the frame consumer makes. Destroying them is only safe while the
// thread loop is stopped or locked by the caller.
#include <pipewire/pipewire.h>

#include <memory>

namespace deskhand::platform::linuxdesk::gnome {

struct ThreadLoopDeleter {
  void operator()(pw_thread_loop* loop) const { pw_thread_loop_destroy(loop); }
};
struct ContextDeleter {
  void operator()(pw_context* context) const { pw_context_destroy(context); }
};
// Disconnecting also destroys every proxy still made on the connection.
struct CoreDeleter {
  void operator()(pw_core* core) const { pw_core_disconnect(core); }
};
struct RegistryDeleter {
  void operator()(pw_registry* registry) const { pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry)); }
};
struct StreamDeleter {
  void operator()(pw_stream* stream) const { pw_stream_destroy(stream); }
};
struct PropertiesDeleter {
  void operator()(pw_properties* properties) const { pw_properties_free(properties); }
};

using ThreadLoopPtr = std::unique_ptr<pw_thread_loop, ThreadLoopDeleter>;
using ContextPtr = std::unique_ptr<pw_context, ContextDeleter>;
using CorePtr = std::unique_ptr<pw_core, CoreDeleter>;
using RegistryPtr = std::unique_ptr<pw_registry, RegistryDeleter>;
using StreamPtr = std::unique_ptr<pw_stream, StreamDeleter>;
using PropertiesPtr = std::unique_ptr<pw_properties, PropertiesDeleter>;

// A listener registered on one of the objects above: removed when this goes, so no event can
// reach a listener that is gone. Must go before the object it listens to.
class HookOwner {
 public:
  HookOwner() = default;
  HookOwner(const HookOwner&) = delete;
  HookOwner& operator=(const HookOwner&) = delete;
  ~HookOwner() { reset(); }
  // For the *_add_listener call, once.
  spa_hook* get() {
    reset();
    added_ = true;
    return &hook_;
  }
  void reset() {
    if (added_) spa_hook_remove(&hook_);
    added_ = false;
    hook_ = {};
  }

 private:
  spa_hook hook_{};
  bool added_ = false;
};

}  // namespace deskhand::platform::linuxdesk::gnome
