#pragma once
// The running applications as AppKit's shared workspace knows them.

#include <optional>
#include <vector>

#include "uiprobe/platform/workspace.h"

namespace uiprobe::platform::mac {

class MacWorkspace final : public Workspace {
 public:
  std::vector<RunningApplication> runningApplications() override;
  std::optional<RunningApplication> frontmostApplication() override;
};

}  // namespace uiprobe::platform::mac
