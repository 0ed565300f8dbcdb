#pragma once
// The run's view of the accessibility bus for the libdbus reader: the connection, the
// registered applications with their pids and names, and which of them stopped answering.
// Shared by the workspace (names, the application with an active window) and the
// accessibility reader (the target's own socket), so the bus is found and listed once.
//
// Every call is bounded: by the per-call timeout and by the readers' deadline, derived from the
// run's deadline the core hands over (run_deadline.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "uiprobe/platform/linux/accessible_applications.h"
#include "uiprobe/platform/linux/dbus_pipeline.h"
#include "uiprobe/platform/linux/x11_connection.h"

namespace uiprobe::platform::linuxdesk {

struct DbusApplication {
  std::string busName;  // on the accessibility bus
  int32_t pid = 0;
};

class DbusDesktop final : public AccessibleApplications {
 public:
  explicit DbusDesktop(X11Connection& x11);
  ~DbusDesktop() override;
  DbusDesktop(const DbusDesktop&) = delete;
  DbusDesktop& operator=(const DbusDesktop&) = delete;

  void setRunDeadline(uint64_t monotonicNanos);
  // When reads stop, on MonotonicClock.
  uint64_t deadlineNs() const { return deadlineNs_; }

  // The accessibility bus, connected on first use; null when there is none.
  dbus::DbusPipeline* bus();
  // The registry's applications that have a process, in registry order. Read once per run.
  const std::vector<DbusApplication>& applications();
  const DbusApplication* applicationWithPid(int32_t pid);

  std::vector<int32_t> registeredPids() override;
  // The first call asks every application at once.
  std::optional<std::string> applicationName(int32_t pid) override;
  std::optional<int32_t> pidWithActiveWindow() override;

  // An application that let GetApplicationBusAddress time out is not asked again in this run.
  bool isStalled(const std::string& busName) const { return stalled_.count(busName) > 0; }
  void markStalled(const std::string& busName) { stalled_.insert(busName); }

 private:
  void readNames();

  X11Connection& x11_;
  uint64_t deadlineNs_;
  bool busTried_ = false;
  std::unique_ptr<dbus::DbusPipeline> bus_;
  std::optional<std::vector<DbusApplication>> applications_;
  std::optional<std::unordered_map<std::string, std::string>> names_;
  std::unordered_set<std::string> stalled_;
};

}  // namespace uiprobe::platform::linuxdesk
