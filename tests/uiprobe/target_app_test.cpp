/*
 * Exercises looking up an application by process id and as the frontmost one, against a scripted
 * workspace. Each test fills the fake's running list or frontmost entry, then compares the AppInfo
 * that comes back. The lookup by pid gives a record even when nothing matches, while the focused
 * lookup gives nullopt for a missing or excluded application.
 */
#include "uiprobe/target_app.h"

#include <gtest/gtest.h>

#include "uiprobe/platform/fake/fake_platform.h"

namespace uiprobe {
namespace {

using platform::RunningApplication;

class TargetApp : public ::testing::Test {
 protected:
  platform::fake::FakePlatform fake;
  platform::fake::FakeWorkspace& workspace = fake.fakeWorkspace;
};

TEST_F(TargetApp, ByPidTakesTheFirstRunningApplicationWithThatPid) {
  workspace.running = {{10, "Mail", "com.apple.mail"},
                       {20, "Notes", std::nullopt},
                       {20, "Later", "x"},
                       {30, std::nullopt, "com.nameless"}};
  const AppInfo notes = getAppByPid(workspace, 20);
  EXPECT_EQ(notes.name, "Notes");
  EXPECT_EQ(notes.pid, 20);
  EXPECT_EQ(notes.bundleId, "");
  EXPECT_EQ(getAppByPid(workspace, 30).name, "Unknown");
  EXPECT_EQ(getAppByPid(workspace, 30).bundleId, "com.nameless");

  // A pid that no entry has still gives a record, named PID- plus the number, hence the double
  // dash for -5.
  const AppInfo missing = getAppByPid(workspace, -5);
  EXPECT_EQ(missing.name, "PID--5");
  EXPECT_EQ(missing.pid, -5);
  EXPECT_EQ(missing.bundleId, "");
}

TEST_F(TargetApp, ByPidIgnoresTheExclusionList) {
  workspace.running = {{7, "Tavik", "com.tavik"}};
  EXPECT_EQ(getAppByPid(workspace, 7).name, "Tavik");
}

TEST_F(TargetApp, FocusedAppHonoursTheExclusionList) {
  EXPECT_EQ(getFocusedApp(workspace, {"Tavik"}), std::nullopt);  // no frontmost application

  workspace.frontmost = RunningApplication{7, "Tavik", "com.tavik"};
  EXPECT_EQ(getFocusedApp(workspace, {"Tavik"}), std::nullopt);
  EXPECT_TRUE(getFocusedApp(workspace, {}));
  // Exclusion needs the name in the same case, and a bundle id in the list excludes nothing.
  EXPECT_TRUE(getFocusedApp(workspace, {"tavik"}));
  EXPECT_TRUE(getFocusedApp(workspace, {"com.tavik"}));

  workspace.frontmost = RunningApplication{8, "Caf\xC3\xA9", std::nullopt};
  // Precomposed é and e plus a combining accent differ in bytes but count as one name.
  EXPECT_EQ(getFocusedApp(workspace, {"Cafe\xCC\x81"}), std::nullopt);
  const auto cafe = getFocusedApp(workspace, {"Tavik"});
  ASSERT_TRUE(cafe);
  EXPECT_EQ(cafe->pid, 8);
  EXPECT_EQ(cafe->bundleId, "");

  workspace.frontmost = RunningApplication{9, std::nullopt, std::nullopt};
  // A nameless application is already called Unknown when the list is tested, so that word
  // excludes it.
  EXPECT_EQ(getFocusedApp(workspace, {"Unknown"}), std::nullopt);
  EXPECT_EQ(getFocusedApp(workspace, {"Tavik"})->name, "Unknown");
}

TEST_F(TargetApp, NamesFromTheWorkspaceAreMadeValidUtf8) {
  workspace.running = {{1, "Bad\xFF", "id\xC0"}};
  const AppInfo app = getAppByPid(workspace, 1);
  EXPECT_EQ(app.name, "Bad\xEF\xBF\xBD");
  EXPECT_EQ(app.bundleId, "id\xEF\xBF\xBD");
}

}  // namespace
}  // namespace uiprobe
