#pragma once
// The run's connection to the AT-SPI registry through libatspi: started on first use, the
// registered applications matched to their pids, and the guard every call goes through so
// that a slow or stopped application cannot hold the run far past its budget.

#include <atspi/atspi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "uiprobe/platform/clock.h"
#include "uiprobe/platform/linux/accessible_applications.h"
#include "uiprobe/platform/linux/owned.h"
#include "uiprobe/platform/linux/toolkit.h"
#include "uiprobe/platform/linux/x11_connection.h"

namespace uiprobe::platform::linuxdesk {

struct AtspiApplication {
  GObjectPtr<AtspiAccessible> root;
  int32_t pid = 0;
};

class AtspiSession final : public AccessibleApplications {
 public:
  AtspiSession(X11Connection& x11, Clock& clock) : x11_(x11), clock_(clock) {}
  ~AtspiSession() override = default;
  AtspiSession(const AtspiSession&) = delete;
  AtspiSession& operator=(const AtspiSession&) = delete;

  // Calls stop at the readers' deadline derived from this (run_deadline.h).
  void setRunDeadline(uint64_t monotonicNanos);

  // Connects on the first call; false when there is no accessibility bus.
  bool connected();

  // The registry's applications that have a process, in registry order. Read once per run.
  const std::vector<AtspiApplication>& applications();
  const AtspiApplication* applicationWithPid(int32_t pid);
  // What the application says of its toolkit; empty fields for what it does not answer.
  ToolkitFacts toolkitOf(const AtspiApplication& application);

  std::vector<int32_t> registeredPids() override;
  std::optional<std::string> applicationName(int32_t pid) override;
  std::optional<int32_t> pidWithActiveWindow() override;

  // Every libatspi call on an element is bracketed by begin() and end(). begin() refuses
  // (nothing) once the run's deadline has passed or when the element's application has
  // already let a call time out, and otherwise bounds the coming call by the time left.
  struct Ticket {
    const void* application = nullptr;
    uint64_t startNanos = 0;
    int timeoutMs = 0;
  };
  std::optional<Ticket> begin(AtspiAccessible* object);
  // True when the call succeeded. Frees `error`.
  bool end(const Ticket& ticket, GError* error);
  // For the libatspi calls that report no error: `failed` is what the caller could tell.
  bool end(const Ticket& ticket, bool failed);

  // How long one call may take; a healthy application answers in well under a millisecond.
  static constexpr int CALL_TIMEOUT_MS = 200;

 private:
  bool connect();
  void pumpMainContext();

  X11Connection& x11_;
  Clock& clock_;
  bool tried_ = false;
  bool connected_ = false;
  std::optional<uint64_t> readDeadline_;
  GObjectPtr<AtspiAccessible> desktop_;
  std::optional<std::vector<AtspiApplication>> applications_;
  std::unordered_set<const void*> stalled_;
};

}  // namespace uiprobe::platform::linuxdesk
