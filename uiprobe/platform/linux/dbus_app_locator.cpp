#include "uiprobe/platform/linux/dbus_app_locator.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace uiprobe::platform::linuxdesk::dbus {
namespace {

constexpr const char* BUS_DAEMON = "org.freedesktop.DBus";
constexpr const char* BUS_DAEMON_PATH = "/org/freedesktop/DBus";
constexpr const char* INTROSPECTABLE = "org.freedesktop.DBus.Introspectable";
constexpr const char* ATSPI_CACHE_PATH = "/org/a11y/atspi/cache";
constexpr const char* ATSPI_CACHE_INTERFACE_DECLARATION = "<interface name=\"org.a11y.atspi.Cache\"";

DbusPipeline::Limits callLimits() { return {MAX_CALLS_IN_FLIGHT, CALL_TIMEOUT_NS}; }

}  // namespace

std::unique_ptr<DbusPipeline> connectAccessibilityBus(const std::string& address, const DbusPipeline::Now& now) {
  auto connection = DbusConnection::open(address);
  if (!connection) return nullptr;
  auto bus = std::make_unique<DbusPipeline>(std::move(connection), callLimits(), now);
  // The daemon wants Hello first; calls queued behind it on the socket wait for nothing.
  auto hello = methodCall(BUS_DAEMON, BUS_DAEMON_PATH, BUS_DAEMON, "Hello");
  if (!hello) return nullptr;
  bus->submit(
      {}, std::move(*hello), [](DBusMessage*) {}, true);
  return bus;
}

std::vector<ApplicationOnBus> listApplications(DbusPipeline& bus, uint64_t deadlineNs) {
  auto listing = methodCall(ATSPI_REGISTRY, ATSPI_ROOT_PATH, ATSPI_ACCESSIBLE, "GetChildren");
  if (!listing) return {};
  // Completions may outlive this call when the deadline passes first: they own their state.
  struct Lookup {
    bool listed = false;
    std::vector<ApplicationOnBus> applications;
    std::size_t pending = 0;
  };
  auto lookup = std::make_shared<Lookup>();
  bus.submit({0}, std::move(*listing), [lookup](DBusMessage* reply) {
    lookup->listed = true;
    for (ObjectRef& ref : readObjectRefs(reply).value_or(std::vector<ObjectRef>{})) {
      lookup->applications.push_back(ApplicationOnBus{std::move(ref.busName), 0});
    }
  });
  if (!bus.runUntil([&] { return lookup->listed; }, deadlineNs)) return {};

  // The daemon knows every connection's process: ask for all at once.
  for (std::size_t i = 0; i < lookup->applications.size(); ++i) {
    auto call = methodCall(BUS_DAEMON, BUS_DAEMON_PATH, BUS_DAEMON, "GetConnectionUnixProcessID");
    if (!call || !appendString(call->get(), lookup->applications[i].busName)) continue;
    ++lookup->pending;
    bus.submit({1, uint32_t(i)}, std::move(*call), [lookup, i](DBusMessage* reply) {
      --lookup->pending;
      lookup->applications[i].pid = readUint32(reply).value_or(0);
    });
  }
  bus.runUntil([&] { return lookup->pending == 0; }, deadlineNs);
  return lookup->applications;
}

namespace {

// One call to the application through the bus: its reply, or whether it answered at all.
struct BusAnswer {
  bool answered = false;  // false: no reply within the per-call timeout (a stopped application)
  std::optional<std::string> text;
};

BusAnswer askForString(DbusPipeline& bus, MessagePtr call, uint32_t order, uint64_t deadlineNs) {
  struct Pending {
    bool done = false;
    BusAnswer answer;
  };
  // The completion may outlive this call when the deadline passes first: it owns its state.
  auto pending = std::make_shared<Pending>();
  bus.submit({order}, std::move(call), [pending](DBusMessage* reply) {
    pending->done = true;
    pending->answer.answered = reply != nullptr;
    pending->answer.text = readString(reply);
  });
  bus.runUntil([&] { return pending->done; }, deadlineNs);
  return pending->answer;
}

// Whether the application's accessibility bridge has been switched on by some client already.
// The GTK bridge switches on when first asked for its socket, and then builds a cache of its
// whole tree at once, freezing the application for about 0.1 ms per element (a third of a
// second for a few thousand). Until then its cache object has no interface.
std::optional<bool> isBridgeActive(DbusPipeline& bus, const std::string& busName, uint64_t deadlineNs) {
  auto call = methodCall(busName, ATSPI_CACHE_PATH, INTROSPECTABLE, "Introspect");
  if (!call) return false;
  BusAnswer answer = askForString(bus, std::move(*call), 2, deadlineNs);
  if (!answer.answered) return std::nullopt;
  return answer.text && answer.text->find(ATSPI_CACHE_INTERFACE_DECLARATION) != std::string::npos;
}

}  // namespace

ApplicationSocket connectApplication(DbusPipeline& bus, const std::string& busName, const DbusPipeline::Now& now,
                                     uint64_t deadlineNs) {
  ApplicationSocket socket;
  const std::optional<bool> active = isBridgeActive(bus, busName, deadlineNs);
  socket.answered = active.has_value();
  // A bridge not yet switched on is read through the bus rather than frozen by switching it on.
  if (!active || !*active) return socket;
  auto call = methodCall(busName, ATSPI_ROOT_PATH, ATSPI_APPLICATION, "GetApplicationBusAddress");
  if (!call) return socket;
  BusAnswer answer = askForString(bus, std::move(*call), 3, deadlineNs);
  socket.answered = answer.answered;
  if (!answer.text || answer.text->empty()) return socket;
  auto connection = DbusConnection::open(*answer.text);
  if (!connection) return socket;
  DbusPipeline::Limits limits = callLimits();
  limits.giveUpAfterTimeout = true;
  socket.pipeline = std::make_unique<DbusPipeline>(std::move(connection), limits, now);
  return socket;
}

}  // namespace uiprobe::platform::linuxdesk::dbus
