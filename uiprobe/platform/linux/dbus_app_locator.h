#pragma once
// Finding one application on the accessibility bus and opening its own socket.
//
// Calls through the bus daemon take two hops; Application.GetApplicationBusAddress hands out
// a socket served by the application itself, so every later call skips the daemon.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "uiprobe/platform/linux/dbus_pipeline.h"

namespace uiprobe::platform::linuxdesk::dbus {

inline constexpr std::size_t MAX_CALLS_IN_FLIGHT = 24;
inline constexpr uint64_t CALL_TIMEOUT_NS = 250'000'000;

// A connection to the accessibility bus, greeted; null when there is no bus.
std::unique_ptr<DbusPipeline> connectAccessibilityBus(const DbusPipeline::Now& now, uint64_t deadlineNs);

// The bus name of the registered application whose process is `pid`, or nothing.
std::optional<std::string> findApplicationBusName(DbusPipeline& bus, int32_t pid, uint64_t deadlineNs);

// The application's own socket, or null when it does not give one in time (a stopped or busy
// application blocks this call: it is bounded by the per-call timeout).
std::unique_ptr<DbusPipeline> connectApplication(DbusPipeline& bus, const std::string& busName,
                                                 const DbusPipeline::Now& now, uint64_t deadlineNs);

}  // namespace uiprobe::platform::linuxdesk::dbus
