#pragma once
// Where the accessibility bus is: AT_SPI_BUS_ADDRESS when set, else org.a11y.Bus.GetAddress
// on the session bus, else the AT_SPI_BUS property of the X root window (a desktop without a
// session bus).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace uiprobe::platform::linuxdesk::dbus {

// Nothing when no bus can be found before `deadlineNs` (monotonic nanoseconds from `now`).
std::optional<std::string> accessibilityBusAddress(const std::function<uint64_t()>& now, uint64_t deadlineNs);

}  // namespace uiprobe::platform::linuxdesk::dbus
