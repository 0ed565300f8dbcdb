#pragma once
// Where the AT-SPI accessibility bus is. Found before libatspi is started, because libatspi
// would wait on the session bus for its default 25 s (or start one) and abort the process on
// its first call when there is no bus.

#include <optional>
#include <string>

#include "uiprobe/platform/linux/x11_connection.h"

namespace uiprobe::platform::linuxdesk {

// AT_SPI_BUS_ADDRESS when set; else the AT_SPI_BUS property of the X root window; else the
// address org.a11y.Bus gives on the session bus, asked with `timeoutMs` and only when
// DBUS_SESSION_BUS_ADDRESS names a local socket (never starting a bus). A source whose address
// is not a local socket (see dbus_address_filter.h) counts as absent. Nothing when none answers.
std::optional<std::string> findAccessibilityBus(X11Connection& x11, int timeoutMs);

}  // namespace uiprobe::platform::linuxdesk
