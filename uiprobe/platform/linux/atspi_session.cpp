#include "uiprobe/platform/linux/atspi_session.h"

#include <algorithm>
#include <cstdlib>

#include "uiprobe/platform/linux/accessibility_bus.h"
#include "uiprobe/platform/linux/bounded_call.h"
#include "uiprobe/platform/linux/monotonic_clock.h"
#include "uiprobe/platform/linux/owned.h"
#include "uiprobe/platform/linux/quiet_stderr.h"
#include "uiprobe/platform/linux/run_deadline.h"

namespace uiprobe::platform::linuxdesk {
namespace {

// Role, name, description, states and interfaces come from libatspi's cache once read;
// children are always asked for, since cached child lists gave wrong trees.
constexpr AtspiCache CACHED_PROPERTIES = static_cast<AtspiCache>(
    ATSPI_CACHE_NAME | ATSPI_CACHE_DESCRIPTION | ATSPI_CACHE_STATES | ATSPI_CACHE_ROLE | ATSPI_CACHE_INTERFACES);

constexpr std::chrono::milliseconds INIT_TIMEOUT{250};

// Registry lists longer than this are not real desktops.
constexpr int MAX_APPLICATIONS = 4096;
constexpr int MAX_PENDING_EVENTS = 10000;

const void* applicationKey(AtspiAccessible* object) {
  return object ? static_cast<const void*>(ATSPI_OBJECT(object)->app) : nullptr;
}

}  // namespace

void AtspiSession::setRunDeadline(uint64_t monotonicNanos) {
  readDeadline_ = readDeadline(monotonicNanos, MonotonicClock::processStartNanos());
}

bool AtspiSession::connected() {
  if (!tried_) {
    tried_ = true;
    if (!readDeadline_)
      readDeadline_ = readDeadline(clock_.monotonicNanos() + DEFAULT_RUN_NS, MonotonicClock::processStartNanos());
    connected_ = connect();
  }
  return connected_;
}

bool AtspiSession::connect() {
  silenceGlibLogging();
  std::optional<std::string> address = findAccessibilityBus(x11_, CALL_TIMEOUT_MS);
  if (!address) return false;
  // libatspi reads the address from here instead of asking X or the session bus again, and
  // its no-cache mode can deadlock, so it stays off whatever the environment says.
  setenv("AT_SPI_BUS_ADDRESS", address->c_str(), 1);
  unsetenv("ATSPI_NO_CACHE");
  {
    QuietStderr quiet;
    // NOTE: after a failed atspi_init, any libatspi call that needs the bus aborts the
    // process, so nothing below runs unless it succeeded; on a stopped bus daemon its
    // registration would wait 25 s.
    std::optional<int> status = callWithin<int>(INIT_TIMEOUT, [] { return atspi_init(); });
    if (status != 0) return false;
  }
  atspi_set_timeout(CALL_TIMEOUT_MS, 0);
  desktop_.reset(atspi_get_desktop(0));
  if (!desktop_) return false;
  atspi_accessible_set_cache_mask(desktop_.get(), CACHED_PROPERTIES);
  pumpMainContext();
  return true;
}

void AtspiSession::pumpMainContext() {
  for (int i = 0; i < MAX_PENDING_EVENTS && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

std::optional<AtspiSession::Ticket> AtspiSession::begin(AtspiAccessible* object) {
  if (!object || !connected()) return std::nullopt;
  const void* application = applicationKey(object);
  if (stalled_.count(application)) return std::nullopt;
  uint64_t now = clock_.monotonicNanos();
  if (now >= *readDeadline_) return std::nullopt;
  int leftMs = static_cast<int>(std::min<uint64_t>((*readDeadline_ - now) / 1'000'000, CALL_TIMEOUT_MS));
  int timeoutMs = std::clamp(leftMs, 1, CALL_TIMEOUT_MS);
  atspi_set_timeout(timeoutMs, 0);
  return Ticket{application, now, timeoutMs};
}

bool AtspiSession::end(const Ticket& ticket, GError* error) {
  const GErrorPtr owned(error);
  return end(ticket, owned != nullptr);
}

bool AtspiSession::end(const Ticket& ticket, bool failed) {
  uint64_t tookMs = (clock_.monotonicNanos() - ticket.startNanos) / 1'000'000;
  // A call that used up its time means the application is not answering; asking it again
  // would cost the same wait each time. NOTE: libatspi does not report every timeout as an
  // error (an unanswered name reads as ""), so the time taken decides.
  if (tookMs + 1 >= static_cast<uint64_t>(ticket.timeoutMs)) {
    stalled_.insert(ticket.application);
    return false;
  }
  return !failed;
}

const std::vector<AtspiApplication>& AtspiSession::applications() {
  if (applications_) return *applications_;
  applications_.emplace();
  if (!connected()) return *applications_;
  auto ticket = begin(desktop_.get());
  if (!ticket) return *applications_;
  GError* error = nullptr;
  int count = atspi_accessible_get_child_count(desktop_.get(), &error);
  if (!end(*ticket, error)) return *applications_;
  count = std::min(count, MAX_APPLICATIONS);
  for (int i = 0; i < count; ++i) {
    auto childTicket = begin(desktop_.get());
    if (!childTicket) break;
    error = nullptr;
    GObjectPtr<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop_.get(), i, &error));
    if (!end(*childTicket, error) || !application) continue;
    // The pid comes from the bus daemon, not from the application.
    GError* pidError = nullptr;
    guint pid = atspi_accessible_get_process_id(application.get(), &pidError);
    const GErrorPtr ownedPidError(pidError);
    if (ownedPidError || pid == 0 || pid > static_cast<guint>(INT32_MAX)) continue;
    atspi_accessible_set_cache_mask(application.get(), CACHED_PROPERTIES);
    applications_->push_back(AtspiApplication{std::move(application), static_cast<int32_t>(pid)});
  }
  // Lets libatspi finish what the new applications started (their direct connections).
  pumpMainContext();
  return *applications_;
}

const AtspiApplication* AtspiSession::applicationWithPid(int32_t pid) {
  for (const AtspiApplication& application : applications()) {
    if (application.pid == pid) return &application;
  }
  return nullptr;
}

ToolkitFacts AtspiSession::toolkitOf(const AtspiApplication& application) {
  ToolkitFacts toolkit;
  auto read = [&](gchar* (*get)(AtspiAccessible*, GError**)) -> std::string {
    auto ticket = begin(application.root.get());
    if (!ticket) return {};
    GError* error = nullptr;
    const GCharPtr text(get(application.root.get(), &error));
    if (!end(*ticket, error) || !text) return {};
    return text.get();
  };
  toolkit.name = read(atspi_accessible_get_toolkit_name);
  toolkit.version = read(atspi_accessible_get_toolkit_version);
  return toolkit;
}

std::vector<int32_t> AtspiSession::registeredPids() {
  std::vector<int32_t> pids;
  for (const AtspiApplication& application : applications()) pids.push_back(application.pid);
  return pids;
}

std::optional<std::string> AtspiSession::applicationName(int32_t pid) {
  const AtspiApplication* registered = applicationWithPid(pid);
  if (!registered) return std::nullopt;
  const AtspiApplication& application = *registered;
  auto ticket = begin(application.root.get());
  if (!ticket) return std::nullopt;
  GError* error = nullptr;
  const GCharPtr name(atspi_accessible_get_name(application.root.get(), &error));
  if (!end(*ticket, error) || !name || !*name) return std::nullopt;
  return std::string(name.get());
}

std::optional<int32_t> AtspiSession::pidWithActiveWindow() {
  for (const AtspiApplication& application : applications()) {
    AtspiAccessible* root = application.root.get();
    auto ticket = begin(root);
    if (!ticket) continue;
    GError* error = nullptr;
    int count = atspi_accessible_get_child_count(root, &error);
    if (!end(*ticket, error)) continue;
    for (int i = 0; i < count; ++i) {
      auto childTicket = begin(root);
      if (!childTicket) break;
      error = nullptr;
      const GObjectPtr<AtspiAccessible> window(atspi_accessible_get_child_at_index(root, i, &error));
      if (!end(*childTicket, error) || !window) continue;
      bool active = false;
      if (auto stateTicket = begin(window.get())) {
        const GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(window.get()));
        end(*stateTicket, states == nullptr);
        active = states && atspi_state_set_contains(states.get(), ATSPI_STATE_ACTIVE);
      }
      if (active) return application.pid;
    }
  }
  return std::nullopt;
}

}  // namespace uiprobe::platform::linuxdesk
