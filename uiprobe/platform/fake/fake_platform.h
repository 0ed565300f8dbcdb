#pragma once
// The fake platform: virtual clock, scripted workspace and accessibility, all in memory.

#include <cstdint>
#include <optional>
#include <vector>

#include "uiprobe/platform/fake/element_blueprint.h"
#include "uiprobe/platform/fake/fake_accessibility.h"
#include "uiprobe/platform/fake/fake_clock.h"
#include "uiprobe/platform/fake/fake_workspace.h"
#include "uiprobe/platform/platform.h"

namespace uiprobe::platform::fake {

class FakePlatform final : public Platform {
 public:
  Accessibility& accessibility() override { return fakeAccessibility; }
  Workspace& workspace() override { return fakeWorkspace; }
  Clock& clock() override { return fakeClock; }
  void setRunDeadline(uint64_t monotonicNanos) override { runDeadline = monotonicNanos; }
  void setWalkDepthLimit(int64_t maxDepth) override { walkDepthLimit = maxDepth; }

  // A running application with these windows (their trees scripted from `windows`); made
  // frontmost when `frontmost` is set. Returns the window handles in order.
  std::vector<ElementHandle> addApplication(const RunningApplication& app, const std::vector<ElementBlueprint>& windows,
                                            bool frontmost = true) {
    fakeWorkspace.running.push_back(app);
    if (frontmost) fakeWorkspace.frontmost = app;
    std::vector<ElementHandle> handles;
    for (const ElementBlueprint& blueprint : windows) handles.push_back(fakeAccessibility.add(blueprint));
    fakeAccessibility.setWindows(app.pid, handles);
    return handles;
  }

  std::optional<uint64_t> runDeadline;  // as the core handed them over
  std::optional<int64_t> walkDepthLimit;
  FakeClock fakeClock;
  FakeWorkspace fakeWorkspace{fakeClock};
  FakeAccessibility fakeAccessibility{fakeClock};
};

}  // namespace uiprobe::platform::fake
