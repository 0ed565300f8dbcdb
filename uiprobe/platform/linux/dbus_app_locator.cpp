#include "uiprobe/platform/linux/dbus_app_locator.h"

#include <memory>
#include <vector>

#include "uiprobe/platform/linux/dbus_bus_address.h"

namespace uiprobe::platform::linuxdesk::dbus {
namespace {

constexpr const char* BUS_DAEMON = "org.freedesktop.DBus";
constexpr const char* BUS_DAEMON_PATH = "/org/freedesktop/DBus";

DbusPipeline::Limits callLimits() { return {MAX_CALLS_IN_FLIGHT, CALL_TIMEOUT_NS}; }

}  // namespace

std::unique_ptr<DbusPipeline> connectAccessibilityBus(const DbusPipeline::Now& now, uint64_t deadlineNs) {
  auto address = accessibilityBusAddress(now, deadlineNs);
  if (!address) return nullptr;
  auto connection = DbusConnection::open(*address);
  if (!connection) return nullptr;
  auto bus = std::make_unique<DbusPipeline>(std::move(connection), callLimits(), now);
  // The daemon wants Hello first; calls queued behind it on the socket wait for nothing.
  auto hello = methodCall(BUS_DAEMON, BUS_DAEMON_PATH, BUS_DAEMON, "Hello");
  if (!hello) return nullptr;
  bus->submit({}, std::move(*hello), [](DBusMessage*) {}, true);
  return bus;
}

std::optional<std::string> findApplicationBusName(DbusPipeline& bus, int32_t pid, uint64_t deadlineNs) {
  auto listing = methodCall(ATSPI_REGISTRY, ATSPI_ROOT_PATH, ATSPI_ACCESSIBLE, "GetChildren");
  if (!listing) return std::nullopt;
  // Completions may outlive this call when the deadline passes first: they own their state.
  auto applications = std::make_shared<std::optional<std::vector<ObjectRef>>>();
  auto listed = std::make_shared<bool>(false);
  bus.submit({0}, std::move(*listing), [applications, listed](DBusMessage* reply) {
    *listed = true;
    *applications = readObjectRefs(reply);
  });
  if (!bus.runUntil([&] { return *listed; }, deadlineNs) || !*applications) return std::nullopt;
  const std::vector<ObjectRef>& apps = **applications;

  // Ask the daemon for every application's process at once; the first match in registry
  // order wins, as it would when asking one by one.
  struct Lookup {
    std::vector<std::optional<uint32_t>> pids;
    std::size_t answered = 0;
  };
  auto lookup = std::make_shared<Lookup>();
  lookup->pids.resize(apps.size());
  std::size_t asked = 0;
  for (std::size_t i = 0; i < apps.size(); ++i) {
    auto call = methodCall(BUS_DAEMON, BUS_DAEMON_PATH, BUS_DAEMON, "GetConnectionUnixProcessID");
    if (!call || !appendString(call->get(), apps[i].busName)) continue;
    ++asked;
    bus.submit({1, uint32_t(i)}, std::move(*call), [lookup, i](DBusMessage* reply) {
      ++lookup->answered;
      lookup->pids[i] = readUint32(reply);
    });
  }
  bus.runUntil([&] { return lookup->answered == asked; }, deadlineNs);
  for (std::size_t i = 0; i < apps.size(); ++i) {
    if (lookup->pids[i] && int64_t(*lookup->pids[i]) == int64_t(pid)) return apps[i].busName;
  }
  return std::nullopt;
}

std::unique_ptr<DbusPipeline> connectApplication(DbusPipeline& bus, const std::string& busName,
                                                 const DbusPipeline::Now& now, uint64_t deadlineNs) {
  auto call = methodCall(busName, ATSPI_ROOT_PATH, ATSPI_APPLICATION, "GetApplicationBusAddress");
  if (!call) return nullptr;
  auto address = std::make_shared<std::optional<std::string>>();
  auto answered = std::make_shared<bool>(false);
  bus.submit({2}, std::move(*call), [address, answered](DBusMessage* reply) {
    *answered = true;
    *address = readString(reply);
  });
  if (!bus.runUntil([&] { return *answered; }, deadlineNs) || !*address || (*address)->empty()) return nullptr;
  auto connection = DbusConnection::open(**address);
  if (!connection) return nullptr;
  return std::make_unique<DbusPipeline>(std::move(connection), callLimits(), now);
}

}  // namespace uiprobe::platform::linuxdesk::dbus
