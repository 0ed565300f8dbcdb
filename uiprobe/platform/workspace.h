#pragma once
// The workspace: which applications run and which one is frontmost.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace uiprobe::platform {

struct RunningApplication {
  int32_t pid = 0;
  std::optional<std::string> localizedName;     // UTF-8; absent when the application has none
  std::optional<std::string> bundleIdentifier;  // absent when the application has none
};

class Workspace {
 public:
  virtual ~Workspace() = default;
  // The running applications, in the platform's order.
  virtual std::vector<RunningApplication> runningApplications() = 0;
  // The frontmost application, or nothing.
  virtual std::optional<RunningApplication> frontmostApplication() = 0;
};

}  // namespace uiprobe::platform
