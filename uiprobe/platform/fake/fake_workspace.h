#pragma once
// Scripted running and frontmost applications.

#include <cstdint>
#include <optional>
#include <vector>

#include "uiprobe/platform/fake/fake_clock.h"
#include "uiprobe/platform/workspace.h"

namespace uiprobe::platform::fake {

class FakeWorkspace final : public Workspace {
 public:
  explicit FakeWorkspace(FakeClock& clock) : clock_(clock) {}

  std::vector<RunningApplication> runningApplications() override {
    clock_.advance(lookupCostNs);
    return running;
  }
  std::optional<RunningApplication> frontmostApplication() override {
    clock_.advance(lookupCostNs);
    return frontmost;
  }

  std::vector<RunningApplication> running;
  std::optional<RunningApplication> frontmost;
  uint64_t lookupCostNs = 0;  // virtual time each query takes: a slow workspace

 private:
  FakeClock& clock_;
};

}  // namespace uiprobe::platform::fake
