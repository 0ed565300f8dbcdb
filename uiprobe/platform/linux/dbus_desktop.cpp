#include "uiprobe/platform/linux/dbus_desktop.h"

#include <atspi/atspi-constants.h>

#include "uiprobe/platform/linux/accessibility_bus.h"
#include "uiprobe/platform/linux/dbus_app_locator.h"
#include "uiprobe/platform/linux/monotonic_clock.h"
#include "uiprobe/platform/linux/role_map.h"
#include "uiprobe/platform/linux/run_deadline.h"

namespace uiprobe::platform::linuxdesk {

using dbus::DbusPipeline;

namespace {

constexpr int CALL_TIMEOUT_MS = int(dbus::CALL_TIMEOUT_NS / 1'000'000);
// A registry listing longer than this is not a real desktop.
constexpr std::size_t MAX_APPLICATIONS = 4096;

}  // namespace

DbusDesktop::DbusDesktop(X11Connection& x11)
    : x11_(x11),
      deadlineNs_(readDeadline(MonotonicClock::nowNanos() + DEFAULT_RUN_NS, MonotonicClock::processStartNanos())) {}

DbusDesktop::~DbusDesktop() = default;

void DbusDesktop::setRunDeadline(uint64_t monotonicNanos) {
  deadlineNs_ = readDeadline(monotonicNanos, MonotonicClock::processStartNanos());
}

DbusPipeline* DbusDesktop::bus() {
  if (!busTried_) {
    busTried_ = true;
    if (auto address = findAccessibilityBus(x11_, CALL_TIMEOUT_MS)) {
      bus_ = dbus::connectAccessibilityBus(*address, &MonotonicClock::nowNanos);
    }
  }
  return bus_.get();
}

const std::vector<DbusApplication>& DbusDesktop::applications() {
  if (applications_) return *applications_;
  applications_.emplace();
  if (!bus()) return *applications_;
  for (dbus::ApplicationOnBus& found : dbus::listApplications(*bus_, deadlineNs_)) {
    if (applications_->size() >= MAX_APPLICATIONS) break;
    if (found.pid == 0 || found.pid > uint32_t(INT32_MAX)) continue;
    applications_->push_back(DbusApplication{std::move(found.busName), int32_t(found.pid)});
  }
  return *applications_;
}

const DbusApplication* DbusDesktop::applicationWithPid(int32_t pid) {
  for (const DbusApplication& application : applications()) {
    if (application.pid == pid) return &application;
  }
  return nullptr;
}

void DbusDesktop::readNames() {
  names_.emplace();
  if (!bus()) return;
  struct Answers {
    std::unordered_map<std::string, std::string> names;
    std::size_t pending = 0;
  };
  auto answers = std::make_shared<Answers>();
  uint32_t index = 0;
  for (const DbusApplication& application : applications()) {
    if (isStalled(application.busName)) continue;
    auto call = dbus::propertyGet(application.busName, dbus::ATSPI_ROOT_PATH, dbus::ATSPI_ACCESSIBLE, "Name");
    if (!call) continue;
    ++answers->pending;
    bus_->submit({3, index++}, std::move(*call), [answers, busName = application.busName](DBusMessage* reply) {
      --answers->pending;
      if (auto name = dbus::readString(reply); name && !name->empty()) answers->names[busName] = *name;
    });
  }
  // An application slow to give its name is not taken for stopped: only its own socket
  // decides that, and its name falls back to its window's.
  bus_->runUntil([&] { return answers->pending == 0; }, deadlineNs_);
  *names_ = answers->names;
}

std::vector<int32_t> DbusDesktop::registeredPids() {
  std::vector<int32_t> pids;
  for (const DbusApplication& application : applications()) pids.push_back(application.pid);
  return pids;
}

std::optional<std::string> DbusDesktop::applicationName(int32_t pid) {
  const DbusApplication* application = applicationWithPid(pid);
  if (!application) return std::nullopt;
  if (!names_) readNames();
  auto it = names_->find(application->busName);
  if (it == names_->end()) return std::nullopt;
  return it->second;
}

std::optional<int32_t> DbusDesktop::pidWithActiveWindow() {
  if (!bus()) return std::nullopt;
  // Each application's top-level elements, then their states, all asked at once; the answer
  // is the first application in registry order with an active one.
  struct Windows {
    std::vector<std::vector<dbus::ObjectRef>> ofApplication;
    std::vector<std::vector<std::optional<StateBits>>> states;
    std::size_t pending = 0;
  };
  const std::vector<DbusApplication>& listed = applications();
  auto windows = std::make_shared<Windows>();
  windows->ofApplication.resize(listed.size());
  windows->states.resize(listed.size());
  for (uint32_t i = 0; i < listed.size(); ++i) {
    if (isStalled(listed[i].busName)) continue;
    auto call = dbus::methodCall(listed[i].busName, dbus::ATSPI_ROOT_PATH, dbus::ATSPI_ACCESSIBLE, "GetChildren");
    if (!call) continue;
    ++windows->pending;
    bus_->submit({4, i}, std::move(*call), [windows, i, bus = bus_.get()](DBusMessage* reply) {
      --windows->pending;
      auto refs = dbus::readObjectRefs(reply);
      if (!refs) return;
      windows->ofApplication[i] = *refs;
      windows->states[i].resize(refs->size());
      for (uint32_t w = 0; w < refs->size(); ++w) {
        auto stateCall = dbus::methodCall((*refs)[w].busName, (*refs)[w].path, dbus::ATSPI_ACCESSIBLE, "GetState");
        if (!stateCall) continue;
        ++windows->pending;
        bus->submit({5, i, w}, std::move(*stateCall), [windows, i, w](DBusMessage* stateReply) {
          --windows->pending;
          if (auto words = dbus::readUint32Array(stateReply)) {
            windows->states[i][w] =
                stateBitsFromWords(words->size() > 0 ? (*words)[0] : 0, words->size() > 1 ? (*words)[1] : 0);
          }
        });
      }
    });
  }
  bus_->runUntil([&] { return windows->pending == 0; }, deadlineNs_);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    for (const std::optional<StateBits>& states : windows->states[i]) {
      if (states && hasState(*states, ATSPI_STATE_ACTIVE)) return listed[i].pid;
    }
  }
  return std::nullopt;
}

}  // namespace uiprobe::platform::linuxdesk
