#include "uiprobe/platform/linux/dbus_app_locator.h"

#include <memory>
#include <vector>


namespace uiprobe::platform::linuxdesk::dbus {
namespace {

constexpr const char* BUS_DAEMON = "org.freedesktop.DBus";
constexpr const char* BUS_DAEMON_PATH = "/org/freedesktop/DBus";

DbusPipeline::Limits callLimits() { return {MAX_CALLS_IN_FLIGHT, CALL_TIMEOUT_NS}; }

}  // namespace

std::unique_ptr<DbusPipeline> connectAccessibilityBus(const std::string& address, const DbusPipeline::Now& now) {
  auto connection = DbusConnection::open(address);
  if (!connection) return nullptr;
  auto bus = std::make_unique<DbusPipeline>(std::move(connection), callLimits(), now);
  // The daemon wants Hello first; calls queued behind it on the socket wait for nothing.
  auto hello = methodCall(BUS_DAEMON, BUS_DAEMON_PATH, BUS_DAEMON, "Hello");
  if (!hello) return nullptr;
  bus->submit({}, std::move(*hello), [](DBusMessage*) {}, true);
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

ApplicationSocket connectApplication(DbusPipeline& bus, const std::string& busName, const DbusPipeline::Now& now,
                                     uint64_t deadlineNs) {
  ApplicationSocket socket;
  auto call = methodCall(busName, ATSPI_ROOT_PATH, ATSPI_APPLICATION, "GetApplicationBusAddress");
  if (!call) return socket;
  struct Answer {
    bool done = false;
    bool answered = false;
    std::optional<std::string> address;
  };
  auto answer = std::make_shared<Answer>();
  bus.submit({2}, std::move(*call), [answer](DBusMessage* reply) {
    answer->done = true;
    answer->answered = reply != nullptr;
    answer->address = readString(reply);
  });
  bus.runUntil([&] { return answer->done; }, deadlineNs);
  socket.answered = answer->answered;
  if (!answer->address || answer->address->empty()) return socket;
  auto connection = DbusConnection::open(*answer->address);
  if (!connection) return socket;
  DbusPipeline::Limits limits = callLimits();
  limits.giveUpAfterTimeout = true;
  socket.pipeline = std::make_unique<DbusPipeline>(std::move(connection), limits, now);
  return socket;
}

}  // namespace uiprobe::platform::linuxdesk::dbus
