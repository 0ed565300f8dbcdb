#pragma once
// Which running application the snapshot reads.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "uiprobe/platform/workspace.h"

namespace uiprobe {

struct AppInfo {
  std::string name;  // valid UTF-8; "Unknown" without a name, "PID-<pid>" when not running
  int32_t pid = 0;
  std::string bundleId;  // empty when the application has none or is not running
};

// The running application with `pid`, or a stand-in record when none has it.
AppInfo getAppByPid(platform::Workspace& workspace, int32_t pid);

// The frontmost application unless its name is in `excludeApps` (whole names, case-sensitive,
// canonically equivalent spellings equal); nothing when there is none or it is excluded.
std::optional<AppInfo> getFocusedApp(platform::Workspace& workspace, const std::set<std::string>& excludeApps);

}  // namespace uiprobe
