// The null backend: a desktop without applications and an accessibility service that answers
// every call with a failure. The clocks are real, so the run budget still holds.
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "uiprobe/platform/platform.h"

namespace uiprobe::platform::none {
namespace {

class NoneClock final : public Clock {
 public:
  uint64_t monotonicNanos() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  double wallSeconds() override {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
};

class NoneAccessibility final : public Accessibility {
 public:
  ElementHandle applicationElement(int32_t) override { return 0; }
  AttributeResult copyAttribute(ElementHandle, std::string_view) override { return {AX_API_DISABLED, NullValue{}}; }
};

class NoneWorkspace final : public Workspace {
 public:
  std::vector<RunningApplication> runningApplications() override { return {}; }
  std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
};

class NonePlatform final : public Platform {
 public:
  Accessibility& accessibility() override { return accessibility_; }
  Workspace& workspace() override { return workspace_; }
  Clock& clock() override { return clock_; }

 private:
  NoneClock clock_;
  NoneAccessibility accessibility_;
  NoneWorkspace workspace_;
};

}  // namespace
}  // namespace uiprobe::platform::none

namespace uiprobe::platform {

std::unique_ptr<Platform> makePlatform() { return std::make_unique<none::NonePlatform>(); }

}  // namespace uiprobe::platform
