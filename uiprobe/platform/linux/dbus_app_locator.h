#pragma once
// Finding one application on the accessibility bus and opening its own socket.
//
// Calls through the bus daemon take two hops; Application.GetApplicationBusAddress hands out
// a socket served by the application itself, so every later call skips the daemon.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uiprobe/platform/linux/dbus_pipeline.h"

namespace uiprobe::platform::linuxdesk::dbus {

// An application handles one message per turn of its main loop; with more of them waiting in its
// socket it reads them in fewer system calls and never idles between replies (measured: 3,000 to
// 3,700 of 3,844 nested elements within the budget at 96, 2,400 to 3,800 at 24). Below the bus
// daemon's default limit of 128 pending replies per connection.
inline constexpr std::size_t MAX_CALLS_IN_FLIGHT = 96;
inline constexpr uint64_t CALL_TIMEOUT_NS = 250'000'000;

// A connection to the accessibility bus at `address`, greeted; null when it cannot be opened.
std::unique_ptr<DbusPipeline> connectAccessibilityBus(const std::string& address, const DbusPipeline::Now& now);

struct ApplicationOnBus {
  std::string busName;
  uint32_t pid = 0;  // 0 when the bus daemon does not know it
};

// The registry's applications in registry order, each with the pid the bus daemon gives for
// its connection.
std::vector<ApplicationOnBus> listApplications(DbusPipeline& bus, uint64_t deadlineNs);

struct ApplicationSocket {
  // Null when the application gave no usable socket, or was not asked for one because asking
  // would have switched its accessibility bridge on: it is then read through the bus.
  std::unique_ptr<DbusPipeline> pipeline;
  bool answered = false;  // false: the call timed out (a stopped application)
};

// The application's own socket, when its accessibility bridge is on already. A stopped or busy
// application blocks this call: it is bounded by the per-call timeout.
ApplicationSocket connectApplication(DbusPipeline& bus, const std::string& busName, const DbusPipeline::Now& now,
                                     uint64_t deadlineNs);

}  // namespace uiprobe::platform::linuxdesk::dbus
