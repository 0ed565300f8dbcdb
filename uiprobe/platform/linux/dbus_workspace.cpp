#include "uiprobe/platform/linux/dbus_workspace.h"

#include <unordered_set>

namespace uiprobe::platform::linuxdesk {

RunningApplication DbusWorkspace::describe(int32_t pid, const DbusApplication* accessible) {
  RunningApplication application;
  application.pid = pid;
  if (accessible) application.localizedName = desktop_.applicationName(*accessible);
  if (!application.localizedName) application.localizedName = windows_.classNameOf(pid);
  if (!application.localizedName) application.localizedName = windows_.titleOf(pid);
  application.bundleIdentifier = windows_.applicationIdOf(pid);
  if (!application.bundleIdentifier) application.bundleIdentifier = windows_.classNameOf(pid);
  if (!application.bundleIdentifier && sway_ && sway_->views()) {
    for (const SwayView& view : *sway_->views()) {
      if (view.pid == pid && !view.appId.empty()) {
        application.bundleIdentifier = view.appId;
        break;
      }
    }
  }
  return application;
}

std::vector<RunningApplication> DbusWorkspace::runningApplications() {
  std::vector<RunningApplication> running;
  std::unordered_set<int32_t> listed;
  for (const DbusApplication& accessible : desktop_.applications()) {
    if (listed.insert(accessible.pid).second) running.push_back(describe(accessible.pid, &accessible));
  }
  for (const ClientWindow& client : windows_.clients()) {
    if (client.pid && listed.insert(*client.pid).second) running.push_back(describe(*client.pid, nullptr));
  }
  return running;
}

std::optional<RunningApplication> DbusWorkspace::frontmostApplication() {
  const bool wayland = sway_ && sway_->isWayland();
  if (!wayland && !x11_.display()) return std::nullopt;
  std::optional<int32_t> pid;
  if (wayland && sway_->views()) pid = focusedPid(*sway_->views());
  if (!pid && x11_.display()) pid = windows_.activePid();
  if (!pid) pid = desktop_.pidWithActiveWindow();
  if (!pid) return std::nullopt;
  return describe(*pid, desktop_.applicationWithPid(*pid));
}

}  // namespace uiprobe::platform::linuxdesk
