#pragma once
// One keyboard request's events on the virtual keyboard. Whatever the request left held (keys,
// modifiers) is let go when it ends.

#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/wayland/wayland_events.h"

namespace deskhand::platform::linuxdesk::wayland {

class WaylandKeySource final : public KeySource {
 public:
  explicit WaylandKeySource(WaylandEvents& events);
  ~WaylandKeySource() override;
  WaylandKeySource(const WaylandKeySource&) = delete;
  WaylandKeySource& operator=(const WaylandKeySource&) = delete;

  void prepareText(const std::vector<std::u16string>& characters) override;
  void post(const KeyEvent& event) override;

 private:
  WaylandEvents& events_;
};

}  // namespace deskhand::platform::linuxdesk::wayland
