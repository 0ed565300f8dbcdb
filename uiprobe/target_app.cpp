#include "uiprobe/target_app.h"

#include <algorithm>

#include "uiprobe/number_text.h"
#include "uiprobe/unicode.h"

namespace uiprobe {
namespace {

// Names and bundle ids are printed, so whatever bytes the workspace gives are made valid.
std::string nameOf(const platform::RunningApplication& app) {
  return app.localizedName ? sanitizeUtf8(*app.localizedName) : std::string("Unknown");
}

std::string bundleIdOf(const platform::RunningApplication& app) {
  return app.bundleIdentifier ? sanitizeUtf8(*app.bundleIdentifier) : std::string();
}

}  // namespace

AppInfo getAppByPid(platform::Workspace& workspace, int32_t pid) {
  for (const platform::RunningApplication& app : workspace.runningApplications()) {
    if (app.pid == pid) return AppInfo{nameOf(app), pid, bundleIdOf(app)};
  }
  return AppInfo{"PID-" + integerText(pid), pid, ""};
}

std::optional<AppInfo> getFocusedApp(platform::Workspace& workspace, const std::set<std::string>& excludeApps) {
  const std::optional<platform::RunningApplication> front = workspace.frontmostApplication();
  if (!front) return std::nullopt;
  std::string name = nameOf(*front);
  const bool excluded = std::any_of(excludeApps.begin(), excludeApps.end(), [&](const std::string& excludedName) {
    return canonicallyEqual(name, excludedName);
  });
  if (excluded) return std::nullopt;
  return AppInfo{std::move(name), front->pid, bundleIdOf(*front)};
}

}  // namespace uiprobe
