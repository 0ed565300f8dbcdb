#pragma once
// The accessibility service over libdbus, reading ahead of the walk (see DbusElementReader).
// Same attributes as the libatspi reader, by the same rules (role_map.h), several times faster:
// replies are matched by serial with many calls in flight on the application's own socket.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "uiprobe/platform/accessibility.h"

namespace uiprobe::platform::linuxdesk {

namespace dbus {
class DbusPipeline;
class DbusElementReader;
}  // namespace dbus

class DbusAccessibility : public Accessibility {
 public:
  // The run's deadline starts now: 0.5 s, the snapshot's own budget. Nothing connects before
  // the first call.
  DbusAccessibility();
  ~DbusAccessibility() override;

  ElementHandle applicationElement(int32_t pid) override;
  AttributeResult copyAttribute(ElementHandle element, std::string_view attribute) override;

 private:
  static uint64_t nowNs();
  dbus::DbusPipeline* accessibilityBus();

  uint64_t deadlineNs_;
  bool busTried_ = false;
  std::unique_ptr<dbus::DbusPipeline> bus_;
  // One reader per application asked for; handles carry the reader's index in their top bits.
  std::vector<std::pair<int32_t, std::unique_ptr<dbus::DbusElementReader>>> readers_;
};

}  // namespace uiprobe::platform::linuxdesk
