// The `modifiers` member of click, scroll and drag: modifier keys pressed before the action,
// released after it, and carried as flags by its pointer events. Without the member a request
// posts and answers exactly what it did before the member existed.
#include <gtest/gtest.h>

#include "daemon_harness.h"
#include "event_text.h"

namespace deskhand {
namespace {

using platform::fake::FakePlatform;
using testing::eventTexts;
using testing::OK;
using testing::respondTo;
using Lines = std::vector<std::string>;

struct Sent {
  std::string response;
  Lines events;
  int sourcesOpened;
};

Sent send(const std::string& request) {
  FakePlatform platform;
  Sent sent;
  sent.response = respondTo(platform, request);
  sent.events = eventTexts(platform.events());
  sent.sourcesOpened = platform.events().sourcesOpened();
  return sent;
}

TEST(Modifiers, AbsentEmptyOrNullChangesNothing) {
  const std::vector<std::pair<std::string, Lines>> cases = {
      {R"("action":"click","x":5,"y":6)",
       {"@0 Moved 5,6", "@50000 LeftDown 5,6 state=1", "@100000 LeftUp 5,6 state=1"}},
      {R"("action":"scroll","x":5,"y":6,"direction":"down")", {"@0 Moved 5,6", "@50000 Scroll v=-3 h=0"}},
      {R"("action":"drag","x":0,"y":0,"toX":0,"toY":0)",
       {"@0 Moved 0,0", "@50000 LeftDown 0,0", "@100000 Dragged 0,0", "@116666 Dragged 0,0", "@133332 Dragged 0,0",
        "@149998 Dragged 0,0", "@166664 Dragged 0,0", "@183330 Dragged 0,0", "@199996 LeftUp 0,0"}},
  };
  for (const auto& [members, events] : cases) {
    for (const char* modifiers : {"", R"(,"modifiers":[])", R"(,"modifiers":null)"}) {
      const Sent sent = send("{" + members + modifiers + "}");
      EXPECT_EQ(sent.response, OK) << members << modifiers;
      EXPECT_EQ(sent.events, events) << members << modifiers;
      EXPECT_EQ(sent.sourcesOpened, 0) << members << modifiers;
    }
  }
}

TEST(Modifiers, ClickHoldsThemAroundItsEvents) {
  const Sent sent = send(R"({"action":"click","x":5,"y":6,"modifiers":["Shift","ctrl"]})");
  EXPECT_EQ(sent.response, OK);
  EXPECT_EQ(sent.events,
            (Lines{"@0 KeyDown 59 flags=40000 src=1", "@0 KeyDown 56 flags=60000 src=1", "@0 Moved 5,6 flags=60000",
                   "@50000 LeftDown 5,6 state=1 flags=60000", "@100000 LeftUp 5,6 state=1 flags=60000",
                   "@100000 KeyUp 56 flags=40000 src=1", "@100000 KeyUp 59 src=1"}));
}

TEST(Modifiers, ScrollAndDragCarryTheFlags) {
  const Sent scroll = send(R"({"action":"scroll","x":1,"y":2,"direction":"up","amount":1,"modifiers":["cmd","meta"]})");
  EXPECT_EQ(scroll.response, OK);
  EXPECT_EQ(scroll.events, (Lines{"@0 KeyDown 55 flags=100000 src=1", "@0 Moved 1,2 flags=100000",
                                  "@50000 Scroll v=1 h=0 flags=100000", "@50000 KeyUp 55 src=1"}));

  const Sent drag = send(R"({"action":"drag","x":0,"y":0,"toX":0,"toY":0,"modifiers":["alt"]})");
  EXPECT_EQ(drag.response, OK);
  ASSERT_EQ(drag.events.size(), 11u);
  EXPECT_EQ(drag.events.front(), "@0 KeyDown 58 flags=80000 src=1");
  EXPECT_EQ(drag.events[2], "@50000 LeftDown 0,0 flags=80000");
  EXPECT_EQ(drag.events[9], "@199996 LeftUp 0,0 flags=80000");
  EXPECT_EQ(drag.events.back(), "@199996 KeyUp 58 src=1");
}

TEST(Modifiers, UnknownNameIsRefusedBeforeAnyEvent) {
  const Sent sent = send(R"({"action":"click","x":5,"y":6,"modifiers":["ctrl","hyper"]})");
  EXPECT_EQ(sent.response, R"({"ok":false,"error":"unknown modifier: hyper"})");
  EXPECT_TRUE(sent.events.empty());
  // Missing coordinates are refused first, as before.
  EXPECT_EQ(send(R"({"action":"click","modifiers":["hyper"]})").response,
            R"({"ok":false,"error":"click requires x, y"})");
}

TEST(Modifiers, MemberMustBeAnArrayOfStrings) {
  for (const char* modifiers : {R"("ctrl")", "[1]", "[null]", "{}", "true"}) {
    EXPECT_EQ(send(std::string(R"({"action":"click","x":5,"y":6,"modifiers":)") + modifiers + "}").response,
              R"({"ok":false,"error":"invalid JSON"})")
        << modifiers;
  }
}

}  // namespace
}  // namespace deskhand
