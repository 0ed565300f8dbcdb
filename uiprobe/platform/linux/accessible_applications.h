#pragma once
// The applications registered on the accessibility bus, as one reader sees them: the only
// thing the two Linux readers' workspaces do differently.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace uiprobe::platform::linuxdesk {

class AccessibleApplications {
 public:
  virtual ~AccessibleApplications() = default;
  // The pids of the registry's applications that have a process, in registry order.
  virtual std::vector<int32_t> registeredPids() = 0;
  // The application's accessible name; absent when empty, unanswered or not registered.
  virtual std::optional<std::string> applicationName(int32_t pid) = 0;
  // The pid of the first application with a top-level element in the ACTIVE state.
  virtual std::optional<int32_t> pidWithActiveWindow() = 0;
};

}  // namespace uiprobe::platform::linuxdesk
