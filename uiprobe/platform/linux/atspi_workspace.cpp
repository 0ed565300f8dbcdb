#include "uiprobe/platform/linux/atspi_workspace.h"

#include <algorithm>
#include <unordered_set>

namespace uiprobe::platform::linuxdesk {

RunningApplication AtspiWorkspace::describe(int32_t pid, bool registered) {
  RunningApplication application;
  application.pid = pid;
  if (registered) application.localizedName = accessible_.applicationName(pid);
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

std::vector<RunningApplication> AtspiWorkspace::runningApplications() {
  std::vector<RunningApplication> running;
  std::unordered_set<int32_t> listed;
  for (int32_t pid : accessible_.registeredPids()) {
    if (listed.insert(pid).second) running.push_back(describe(pid, true));
  }
  for (const ClientWindow& client : windows_.clients()) {
    if (client.pid && listed.insert(*client.pid).second) running.push_back(describe(*client.pid, false));
  }
  return running;
}

std::optional<RunningApplication> AtspiWorkspace::frontmostApplication() {
  const SessionKind session = sway_ ? sway_->kind() : SessionKind::x11;
  if (session == SessionKind::x11 && !x11_.display()) return std::nullopt;
  std::optional<int32_t> pid;
  for (FrontmostSource source : frontmostSources(session)) {
    switch (source) {
      case FrontmostSource::swayFocusedView:
        if (sway_->views()) pid = focusedPid(*sway_->views());
        break;
      case FrontmostSource::x11ActiveWindow:
        if (x11_.display()) pid = windows_.activePid();
        break;
      case FrontmostSource::atspiActiveFrame: pid = accessible_.pidWithActiveWindow(); break;
    }
    if (pid) break;
  }
  if (!pid) return std::nullopt;
  const std::vector<int32_t> registered = accessible_.registeredPids();
  return describe(*pid, std::find(registered.begin(), registered.end(), *pid) != registered.end());
}

}  // namespace uiprobe::platform::linuxdesk
