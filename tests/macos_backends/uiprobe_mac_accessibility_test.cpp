// uiprobe's macOS accessibility backend (mac_accessibility.cpp, attribute_value.cpp) under the
// snapshot driver, over recording fakes of the accessibility and Core Foundation calls: every
// value handed over is released exactly once, elements live as long as their handles, numbers
// keep the platform's description, and the run's messaging timeout is set once, first.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fake_world.h"
#include "uiprobe/platform/fake/fake_clock.h"
#include "uiprobe/platform/fake/fake_workspace.h"
#include "uiprobe/platform/macos/mac_accessibility.h"
#include "uiprobe/snapshot.h"

namespace uiprobe::platform::mac {
namespace {

using macos_fakes::AttributeReply;
using macos_fakes::world;
using Lines = std::vector<std::string>;

constexpr uint64_t MS = 1'000'000;
constexpr int32_t PID = 42;

// The snapshot core over the macOS accessibility backend, with the fake clock and workspace.
class MacAccessibilityPlatform final : public Platform {
 public:
  MacAccessibilityPlatform() {
    workspace_.running.push_back({PID, "TextEdit", "com.apple.TextEdit"});
    workspace_.frontmost = workspace_.running.front();
  }
  Accessibility& accessibility() override { return accessibility_; }
  Workspace& workspace() override { return workspace_; }
  Clock& clock() override { return clock_; }
  void setRunDeadline(uint64_t monotonicNanos) override { accessibility_.setRunDeadline(monotonicNanos); }
  fake::FakeWorkspace& fakeWorkspace() { return workspace_; }

 private:
  fake::FakeClock clock_;
  fake::FakeWorkspace workspace_{clock_};
  MacAccessibility accessibility_{clock_};
};

AttributeReply text(std::string value) {
  return {kAXErrorSuccess, [value] { return CFTypeRef(macos_fakes::createString(value)); }};
}
template <typename T>
AttributeReply number(CFNumberType type, T value) {
  return {kAXErrorSuccess, [type, value] { return CFTypeRef(macos_fakes::createNumber(type, &value)); }};
}
AttributeReply point(CGPoint value) {
  return {kAXErrorSuccess, [value] { return CFTypeRef(AXValueCreate(kAXValueTypeCGPoint, &value)); }};
}
AttributeReply size(CGSize value) {
  return {kAXErrorSuccess, [value] { return CFTypeRef(AXValueCreate(kAXValueTypeCGSize, &value)); }};
}

class MacAccessibilityTest : public macos_fakes::FakeWorldTest {
 protected:
  // Elements of the scripted application; each is made once and released by the fixture.
  struct Scripted {
    std::vector<AXUIElementRef> elements;
    ~Scripted() {
      for (AXUIElementRef element : elements) CFRelease(element);
    }
  };

  // The application element is the first one the backend creates (#1 once the run starts);
  // these elements are created before the run, so they take the lower ids.
  AXUIElementRef element(Scripted& scripted) {
    scripted.elements.push_back(AXUIElementCreateApplication(PID));
    return scripted.elements.back();
  }
  static void reply(CFTypeRef element, const std::string& attribute, AttributeReply answer) {
    world().replies[{macos_fakes::idOf(element), attribute}] = std::move(answer);
  }
  static AttributeReply list(std::vector<CFTypeRef> entries) {
    return {kAXErrorSuccess, [entries] { return CFTypeRef(macos_fakes::createArray(entries)); }};
  }
  static std::string run(MacAccessibilityPlatform& platform, std::vector<std::string> args = {"--format", "llm-text"}) {
    args.insert(args.begin(), "uiprobe");
    std::ostringstream out;
    std::ostringstream err;
    runSnapshot(args, platform, out, err);
    return out.str();
  }
};

TEST_F(MacAccessibilityTest, ASnapshotReleasesEveryValueOnceAndKeepsElementsForTheRun) {
  Scripted scripted;
  const AXUIElementRef window = element(scripted);
  const AXUIElementRef button = element(scripted);
  const AXUIElementRef field = element(scripted);
  reply(window, "AXRole", text("AXWindow"));
  reply(window, "AXTitle", text("Untitled"));
  reply(window, "AXChildren", list({button, field}));
  reply(button, "AXRole", text("AXButton"));
  reply(button, "AXTitle", text("Close"));
  reply(button, "AXEnabled", {kAXErrorSuccess, [] { return CFTypeRef(kCFBooleanTrue); }});
  reply(button, "AXPosition", point({-80.5, 10.2}));
  reply(button, "AXSize", size({100.9, 50}));
  reply(field, "AXRole", text("AXTextField"));
  reply(field, "AXValue", text("hello"));
  reply(field, "AXFocused", {kAXErrorSuccess, [] { return CFTypeRef(kCFBooleanTrue); }});
  reply(field, "AXEnabled", {kAXErrorCannotComplete, {}});
  {
    MacAccessibilityPlatform platform;
    // The run creates the system-wide element, then the application's, whose window list
    // names the window.
    const int64_t application = macos_fakes::idOf(field) + 2;
    world().replies[{application, "AXWindows"}] = list({window});
    EXPECT_EQ(run(platform),
              "[0] AXWindow \"Untitled\"\n"
              "  [0.0] AXButton \"Close\" (enabled, 100x50 @-80,10)\n"
              "  [0.1] AXTextField (enabled, focused, val=\"hello\")\n");
    // While the backend lives, its table holds each element it was handed once more.
    EXPECT_EQ(macos_fakes::retainCountOf(window), 2);
    EXPECT_EQ(macos_fakes::retainCountOf(button), 2);
  }
  // The backend gone, only the script's own references remain; the fixture checks the rest.
  EXPECT_EQ(macos_fakes::retainCountOf(window), 1);
  EXPECT_EQ(macos_fakes::retainCountOf(field), 1);
}

TEST_F(MacAccessibilityTest, NumbersReadAsThePlatformDescribesThem) {
  Scripted scripted;
  const AXUIElementRef window = element(scripted);
  reply(window, "AXRole", text("AXWindow"));
  reply(window, "AXTitle", number(kCFNumberFloat32Type, 0.1f));
  reply(window, "AXValue", number(kCFNumberSInt64Type, int64_t{9007199254740993}));
  reply(window, "AXDescription", number(kCFNumberDoubleType, 0.25));
  {
    MacAccessibilityPlatform platform;
    world().replies[{macos_fakes::idOf(window) + 2, "AXWindows"}] = list({window});
    EXPECT_EQ(run(platform), "[0] AXWindow \"0.1\" (enabled, val=\"9007199254740993\")\n");
  }
}

TEST_F(MacAccessibilityTest, TheMessagingTimeoutIsWhatTheLookupLeftSetOnceBeforeTheFirstRequest) {
  struct Case {
    uint64_t lookupNanos;
    std::string timeout;
  };
  // 500 ms less what the frontmost application's lookup took; never below 5 ms.
  const Case cases[] = {{120 * MS, "0.38s"}, {494 * MS, "0.006s"}, {498 * MS, "0.005s"}, {600 * MS, "0.005s"}};
  for (const Case& c : cases) {
    EXPECT_EQ(world().ledger.live(), 0);
    macos_fakes::resetWorld();
    {
      MacAccessibilityPlatform platform;
      platform.fakeWorkspace().lookupCostNs = c.lookupNanos;
      run(platform);
    }
    ASSERT_GE(log().size(), 3u) << c.lookupNanos;
    EXPECT_EQ(log()[0], "create system-wide #1");
    EXPECT_EQ(log()[1], "messaging timeout #1 (system-wide) " + c.timeout) << c.lookupNanos;
    EXPECT_EQ(log()[2].rfind("copy ", 0), 0u);  // the first request comes after it
    EXPECT_EQ(log().back(), "release system-wide #1");
  }
}

TEST(MessagingTimeout, TheRemainderInSecondsNeverBelowFiveMilliseconds) {
  EXPECT_EQ(messagingTimeoutSeconds(500 * MS), 0.5f);
  EXPECT_EQ(messagingTimeoutSeconds(5 * MS), 0.005f);
  EXPECT_EQ(messagingTimeoutSeconds(MS), 0.005f);
  EXPECT_EQ(messagingTimeoutSeconds(0), 0.005f);
}

TEST_F(MacAccessibilityTest, OnlyTheFirstLimitCounts) {
  fake::FakeClock clock;
  MacAccessibility accessibility{clock};
  accessibility.limitRequestWait(300 * MS);
  accessibility.limitRequestWait(100 * MS);
  EXPECT_EQ(log(), (Lines{"create system-wide #1", "messaging timeout #1 (system-wide) 0.3s"}));
}

}  // namespace
}  // namespace uiprobe::platform::mac
