/*
 * Runs the complete snapshot command in process against a scripted platform and checks its status,
 * standard output and standard error. Each test first scripts applications, windows, clock or read
 * costs on the shared fixture, then calls runUiprobe with arguments. Together they cover both
 * output formats, choice of application, the time budget, pruning and the timestamp. The fake
 * keeps its state between runs in one test, so later runs see earlier scripting.
 */
#include "uiprobe/snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_snapshot.h"
#include "uiprobe/options.h"

namespace uiprobe {
namespace {

using namespace platform::fake;
using platform::RunningApplication;
using testing::runUiprobe;

// Nanoseconds in a millisecond, the unit of the fake's clock and costs.
constexpr uint64_t MS = 1'000'000;
// The opening of the JSON document for the scripted application; expected outputs append the count
// and tree. Its timestamp is the fake's wall time when a test leaves it alone.
const std::string APP =
    R"({"app":{"name":"TextEdit","pid":42,"bundleId":"com.apple.TextEdit"},"timestamp":1700000000.25,)";

// The leading colons are needed because inside uiprobe a plain testing finds uiprobe::testing.
// gtest builds a new fixture for each test, so scripting does not leak from one to the next.
class Snapshot : public ::testing::Test {
 protected:
  // The frontmost application TextEdit (pid 42) with these windows.
  void textEditWith(const std::vector<ElementBlueprint>& windows) {
    fake.addApplication({42, "TextEdit", "com.apple.TextEdit"}, windows);
  }
  // A window with one titled button and one focused field that has a value but no title, so the
  // output covers both present and absent members.
  static ElementBlueprint untitledWindow() {
    return window("Untitled")
        .frame(0, 25, 800, 600)
        .children({
            element("AXButton").title("Close").frame(7, 3, 14, 16),
            element("AXTextField").focused(true).frame(20, 40, 300, 22).value("hello"),
        });
  }

  FakePlatform fake;
};

TEST_F(Snapshot, PrintsTheJsonDocument) {
  textEditWith({untitledWindow()});
  const auto result = runUiprobe(fake);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Ids are paths of child positions, so the field, second child of window 0, is 0.1. It has no
  // title and therefore no name member.
  EXPECT_EQ(result.out, APP + R"("nodeCount":3,"tree":[{"id":"0","role":"AXWindow","name":"Untitled",)"
                              R"("bbox":[0,25,800,600],"children":[{"id":"0.0","role":"AXButton","name":"Close",)"
                              R"("bbox":[7,3,14,16]},{"id":"0.1","role":"AXTextField","bbox":[20,40,300,22],)"
                              R"("focused":true,"value":"hello"}]}]})"
                              "\n");
}

// The backend bounds its own reads by the run's deadline: half a second after the run's start,
// on the platform's clock, handed over before anything is read.
TEST_F(Snapshot, HandsTheRunsDeadlineToTheBackend) {
  // Moving the clock first shows that the deadline is counted from this run's start and not from
  // the clock's initial value.
  fake.fakeClock.advance(7 * MS);
  textEditWith({untitledWindow()});
  runUiprobe(fake);
  // The fake clock starts at 1,000,000,000,000, so 7 ms of advance and a 500 ms budget give
  // 1,000,507,000,000.
  EXPECT_EQ(fake.runDeadline, 1'000'000'000'000 + 7 * MS + 500 * MS);
  EXPECT_EQ(fake.walkDepthLimit, 6);
  runUiprobe(fake, {"--max-depth", "2"});
  EXPECT_EQ(fake.walkDepthLimit, 2);
}

TEST_F(Snapshot, PrintsTextForAnyOtherFormat) {
  textEditWith({untitledWindow()});
  const std::string expected =
      "[0] AXWindow \"Untitled\" (800x600 @0,25)\n"
      "  [0.0] AXButton \"Close\" (enabled, 14x16 @7,3)\n"
      "  [0.1] AXTextField (enabled, focused, 300x22 @20,40, val=\"hello\")\n";
  // Only the exact lowercase "json" selects JSON; "JSON" and an empty format fall through to text
  // like any unknown word.
  for (const std::string format : {"llm-text", "text", "JSON", ""}) {
    const auto result = runUiprobe(fake, {"--format", format});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expected) << format;
  }
}

TEST_F(Snapshot, UsageGoesToStandardErrorWithStatusZero) {
  textEditWith({untitledWindow()});
  // Help takes effect although a valid option precedes it and an unknown one follows. Nothing
  // reaches standard output, even with a usable application scripted.
  const auto result = runUiprobe(fake, {"--max-depth", "2", "-h", "--bogus"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Usage: uiprobe [options]\n"
            "  --format json|llm-text   Output format (default: json)\n"
            "  --max-elements N         Max elements to emit (default: 150)\n"
            "  --max-depth N            Max tree depth (default: 6)\n"
            "  --exclude-apps \"A,B\"     Comma-separated app names to skip (default: \"Tavik\")\n"
            "  --target-pid N           Only extract from this PID\n"
            "  --focused-app            Only extract from the frontmost app\n");
  EXPECT_EQ(runUiprobe(fake, {"--help"}).err, USAGE_TEXT);
  // The usage stays silent because "--help" is the format's value here, so a normal snapshot runs.
  EXPECT_EQ(runUiprobe(fake, {"--format", "--help"}).err, "");
}

TEST_F(Snapshot, NoTargetApplication) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{}, "{\"error\":\"No target app found\"}\n"},
      {{"--focused-app"}, "{\"error\":\"No target app found\"}\n"},
      {{"--format", "llm-text"}, "[No target app found]\n"},
  };
  for (const Case& c : cases) {
    const auto result = runUiprobe(fake, c.args);  // nothing is frontmost
    // A missing target is a failure by status, yet its message goes to standard output in the
    // chosen format and standard error stays empty.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(Snapshot, TheFrontmostApplicationMayBeExcluded) {
  fake.addApplication({7, "Tavik", "com.tavik"}, {window("Chat")});
  fake.fakeWorkspace.running.push_back({8, "Other", "x"});
  // The default exclusion rejects the frontmost application, and the run does not fall back to the
  // other running one.
  EXPECT_EQ(runUiprobe(fake).status, 1);
  EXPECT_EQ(runUiprobe(fake, {"--exclude-apps", "Mail,Tavik"}).status, 1);
  EXPECT_EQ(runUiprobe(fake, {"--exclude-apps", ""}).status, 0);
  // Exclusion compares names with case, so "tavik" does not match "Tavik".
  EXPECT_EQ(runUiprobe(fake, {"--exclude-apps", "tavik"}).status, 0);
  // An explicit pid bypasses the exclusion list.
  EXPECT_EQ(runUiprobe(fake, {"--target-pid", "7"}).status, 0);
  // Adding "--focused-app" to the pid does not bring the default exclusion back.
  EXPECT_EQ(runUiprobe(fake, {"--format", "text", "7", "--focused-app"}).out, "[0] AXWindow \"Chat\" (enabled)\n");
}

TEST_F(Snapshot, NoUsableWindowList) {
  auto& ax = fake.fakeAccessibility;
  // Sets the frontmost application directly, without textEditWith, so that no window list has been
  // scripted yet.
  fake.fakeWorkspace.frontmost = RunningApplication{42, "TextEdit", "com.apple.TextEdit"};
  const std::string empty = APP + R"("nodeCount":0,"tree":[]})"
                                  "\n";
  // Runs both formats against the current scripting. An application without usable windows is
  // still a success with status 0, unlike a missing target.
  const auto expectNoWindows = [&](const std::string& label) {
    const auto json = runUiprobe(fake);
    EXPECT_EQ(json.status, 0) << label;
    EXPECT_EQ(json.out, empty) << label;
    const auto text = runUiprobe(fake, {"--format", "llm-text"});
    EXPECT_EQ(text.status, 0) << label;
    EXPECT_EQ(text.out, "[No windows for TextEdit]\n") << label;
  };
  // Must come first, because the steps below all script the same attribute, each replacing the
  // state before it.
  expectNoWindows("never scripted");
  const platform::ElementHandle app = ax.applicationElement(42);
  ax.fail(app, "AXWindows", platform::AX_API_DISABLED);
  expectNoWindows("error code");
  ax.set(app, "AXWindows", platform::NullValue{});
  expectNoWindows("null");
  ax.set(app, "AXWindows", platform::TextValue{"windows"});
  expectNoWindows("not a list");
  ax.set(app, "AXWindows", platform::ElementListValue{});
  expectNoWindows("empty list");
}

TEST_F(Snapshot, APidWithoutAProcessNamesItself) {
  // The fallback name is "PID-" followed by the number, so -5 yields a double hyphen. The run
  // succeeds with an empty tree instead of reporting that no target was found.
  const auto json = runUiprobe(fake, {"--target-pid", "-5"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, R"({"app":{"name":"PID--5","pid":-5,"bundleId":""},"timestamp":1700000000.25,)"
                      R"("nodeCount":0,"tree":[]})"
                      "\n");
  EXPECT_EQ(runUiprobe(fake, {"--format", "x", "-5"}).out, "[No windows for PID--5]\n");
}

TEST_F(Snapshot, WindowsThatYieldNothingLeaveGapsInIds) {
  // The untitled, childless window at index 1 and the scroll bar at index 3 produce no node. Ids
  // come from the position in the window list, so the survivors are 0, 2 and 4.
  textEditWith({window("A"), element("AXWindow"), window("C"), element("AXScrollBar").title("D"), window("E")});
  const auto result = runUiprobe(fake, {"--format", "llm-text"});
  EXPECT_EQ(result.out, "[0] AXWindow \"A\" (enabled)\n[2] AXWindow \"C\" (enabled)\n[4] AXWindow \"E\" (enabled)\n");
}

TEST_F(Snapshot, AnEmptyForestPrintsTheEmptySnapshotOrNothing) {
  textEditWith({untitledWindow()});
  const std::string empty = APP + R"("nodeCount":0,"tree":[]})"
                                  "\n";
  // Roots are at depth 0, already beyond a limit of -1, so no window is walked.
  EXPECT_EQ(runUiprobe(fake, {"--max-depth", "-1"}).out, empty);
  const auto text = runUiprobe(fake, {"--max-depth", "-1", "--format", "llm-text"});
  EXPECT_EQ(text.status, 0);
  // Windows were listed but gave no nodes, so the text is empty; the "[No windows for ...]" line
  // is for an unusable list.
  EXPECT_EQ(text.out, "");
}

TEST_F(Snapshot, TheBudgetCountsFromTheStartOfTheRun) {
  textEditWith({untitledWindow()});
  const std::string empty = APP + R"("nodeCount":0,"tree":[]})"
                                  "\n";
  // Exactly the budget spent by the application lookup still walks; one nanosecond more not.
  fake.fakeWorkspace.lookupCostNs = 500 * MS;
  // The clock has moved on by the time of the next run, but each run measures its budget from its
  // own start.
  EXPECT_NE(runUiprobe(fake).out, empty);
  fake.fakeWorkspace.lookupCostNs = 500 * MS + 1;
  EXPECT_EQ(runUiprobe(fake).out, empty);
  const auto text = runUiprobe(fake, {"--format", "llm-text"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, "");
}

TEST_F(Snapshot, TheBudgetStopsBeforeTheNextWindow) {
  // Each titled window without box or children costs 8 reads; at 35 ms each, 280 ms a window.
  textEditWith({window("A").cost(35 * MS), window("B").cost(35 * MS), window("C").cost(35 * MS)});
  // After A, 280 ms have passed and B may start; after B, 560 ms exceed the 500 ms budget and C is
  // not begun. B stays in the output although it finished late.
  EXPECT_EQ(runUiprobe(fake, {"--format", "llm-text"}).out,
            "[0] AXWindow \"A\" (enabled)\n[1] AXWindow \"B\" (enabled)\n");
}

TEST_F(Snapshot, PrunesToMaxElementsAndReportsTheFinalCount) {
  std::vector<ElementBlueprint> buttons;
  // Each group holds one button, so the busy window contributes 200 descendants and the two
  // windows bring the total to 202.
  for (int i = 0; i < 100; ++i) buttons.push_back(element("AXGroup").children({element("AXButton").title("b")}));
  // A childless window first: it once stalled pruning at 202 nodes.
  textEditWith({window("Lone").frame(0, 0, 10, 10), window("Busy").children(buttons)});
  const auto pruned = runUiprobe(fake);
  // The count printed is the one after pruning to the default 150. The comma in the pattern keeps
  // a longer number from matching.
  EXPECT_NE(pruned.out.find(R"("nodeCount":150,)"), std::string::npos);

  // A limit equal to the total removes nothing.
  const auto untouched = runUiprobe(fake, {"--max-elements", "202"});
  EXPECT_NE(untouched.out.find(R"("nodeCount":202,)"), std::string::npos);

  // Zero and negative limits cannot be met, because windows are never pruned, so both end with
  // just the two windows.
  for (const std::string limit : {"0", "-7"}) {
    const auto windowsOnly = runUiprobe(fake, {"--max-elements", limit, "--format", "llm-text"});
    EXPECT_EQ(windowsOnly.out, "[0] AXWindow \"Lone\" (enabled, 10x10 @0,0)\n[1] AXWindow \"Busy\" (enabled)\n")
        << limit;
  }
}

TEST_F(Snapshot, TimestampIsTheWallClockWhenWritten) {
  textEditWith({window("A")});
  // The wall time is separate from the clock that measures the budget. A whole number of seconds
  // prints with ".0" and a fraction prints without padding or rounding noise.
  fake.fakeClock.wall = 1712345678.0;
  EXPECT_NE(runUiprobe(fake).out.find(R"("timestamp":1712345678.0,)"), std::string::npos);
  fake.fakeClock.wall = 1712345678.123;
  EXPECT_NE(runUiprobe(fake).out.find(R"("timestamp":1712345678.123,)"), std::string::npos);
}

}  // namespace
}  // namespace uiprobe
