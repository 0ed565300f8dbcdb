// deskhand's macOS event synthesis (mac_events.cpp) driven by the daemon's own actions, over
// recording fakes of the CoreGraphics event calls: what each action posts, with which types,
// buttons, click states, wheel units, key sources and flags, and that every event and source is
// released once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deskhand/daemon.h"
#include "deskhand/platform/fake/fake_clock.h"
#include "deskhand/platform/fake/fake_screen.h"
#include "deskhand/platform/macos/mac_events.h"
#include "fake_world.h"

namespace deskhand::platform::mac {
namespace {

using Lines = std::vector<std::string>;

// The daemon's core over the macOS events, with the fake clock and screen.
class MacEventsPlatform final : public Platform {
 public:
  Events& events() override { return events_; }
  Clock& clock() override { return clock_; }
  Screen& screen() override { return screen_; }

 private:
  // Declared ahead of screen_, which is constructed from it: members are initialised in
  // declaration order.
  fake::FakeClock clock_;
  MacEvents events_;
  fake::FakeScreen screen_{clock_};
};

class MacEventsTest : public macos_fakes::FakeWorldTest {
 protected:
  // The daemon's answer to one request line; the log then holds what it posted.
  static std::string send(const std::string& request) {
    // A new platform per request, so nothing MacEvents holds carries over to the next send. It is
    // destroyed before the caller reads the log, so releases made by its destructor are recorded
    // by then. Only the fake world outlives the call.
    MacEventsPlatform platform;
    std::istringstream in(request + "\n");
    std::ostringstream out;
    runDaemon(in, out, platform);
    std::string answer = out.str();
    // Drops one trailing newline so that answers compare equal to OK. The empty check matters
    // because back() on an empty string is undefined.
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
};

constexpr const char* OK = R"({"ok":true})";

TEST_F(MacEventsTest, ClicksPostAMoveThenPressAndReleaseWithTheirClickState) {
  struct Case {
    std::string clickType;
    Lines posted;
  };
  // Types are CGEventType values: 5 is a move, 1 and 2 the left button down and up, 3 and 4 the
  // right, 25 and 26 any other button. The move carries button 0 whichever button is then pressed.
  // A double click is two full press and release pairs, the second with click state 2.
  const Case cases[] = {
      {"left",
       {"post tap=0 mouse type=5 at=(1.5,-2) button=0", "post tap=0 mouse type=1 at=(1.5,-2) button=0 clickState=1",
        "post tap=0 mouse type=2 at=(1.5,-2) button=0 clickState=1"}},
      {"right",
       {"post tap=0 mouse type=5 at=(1.5,-2) button=0", "post tap=0 mouse type=3 at=(1.5,-2) button=1 clickState=1",
        "post tap=0 mouse type=4 at=(1.5,-2) button=1 clickState=1"}},
      {"middle",
       {"post tap=0 mouse type=5 at=(1.5,-2) button=0", "post tap=0 mouse type=25 at=(1.5,-2) button=2 clickState=1",
        "post tap=0 mouse type=26 at=(1.5,-2) button=2 clickState=1"}},
      {"double",
       {"post tap=0 mouse type=5 at=(1.5,-2) button=0", "post tap=0 mouse type=1 at=(1.5,-2) button=0 clickState=1",
        "post tap=0 mouse type=2 at=(1.5,-2) button=0 clickState=1",
        "post tap=0 mouse type=1 at=(1.5,-2) button=0 clickState=2",
        "post tap=0 mouse type=2 at=(1.5,-2) button=0 clickState=2"}},
  };
  for (const Case& c : cases) {
    // The log accumulates across sends, so without this the second case would also see the first
    // one's lines.
    log().clear();
    EXPECT_EQ(send(R"({"action":"click","x":1.5,"y":-2,"clickType":")" + c.clickType + "\"}"), OK);
    EXPECT_EQ(log(), c.posted) << c.clickType;
  }
}

TEST_F(MacEventsTest, TripleClickCountsUpToThree) {
  EXPECT_EQ(send(R"({"action":"click","x":5,"y":6,"clickType":"triple"})"), OK);
  // One move and three press and release pairs make seven entries, so 5 and 6 are the last pair.
  ASSERT_EQ(log().size(), 7u);
  EXPECT_EQ(log()[5], "post tap=0 mouse type=1 at=(5,6) button=0 clickState=3");
  EXPECT_EQ(log()[6], "post tap=0 mouse type=2 at=(5,6) button=0 clickState=3");
}

TEST_F(MacEventsTest, ButtonHoldsAndMovesCarryNoClickState) {
  EXPECT_EQ(send(R"({"action":"mouse_down","x":3,"y":4})"), OK);
  EXPECT_EQ(send(R"({"action":"mouse_up","x":3,"y":4})"), OK);
  EXPECT_EQ(send(R"({"action":"move","x":-80.5,"y":1e3})"), OK);
  // Three requests share this log: mouse_down posts a move and a press, mouse_up a release with no
  // move before it, and move a single move. The fake prints the shortest form of a number, so 1e3
  // appears as 1000.
  EXPECT_EQ(log(),
            (Lines{"post tap=0 mouse type=5 at=(3,4) button=0", "post tap=0 mouse type=1 at=(3,4) button=0",
                   "post tap=0 mouse type=2 at=(3,4) button=0", "post tap=0 mouse type=5 at=(-80.5,1000) button=0"}));
}

TEST_F(MacEventsTest, DragsPressMoveWithTheLeftButtonDraggedAndRelease) {
  EXPECT_EQ(send(R"({"action":"drag","x":0,"y":0,"toX":100,"toY":50})"), OK);
  // Move, press, at least one dragged move, release. The number of steps between the ends is left
  // open.
  ASSERT_GE(log().size(), 4u);
  EXPECT_EQ(log().front(), "post tap=0 mouse type=5 at=(0,0) button=0");
  EXPECT_EQ(log()[1], "post tap=0 mouse type=1 at=(0,0) button=0");
  // rfind with position 0 can match only at the start, so this is a prefix test; the coordinates
  // of the intermediate steps are not pinned down.
  for (size_t i = 2; i + 1 < log().size(); ++i)
    EXPECT_EQ(log()[i].rfind("post tap=0 mouse type=6 at=(", 0), 0u) << log()[i];
  EXPECT_EQ(log().back(), "post tap=0 mouse type=2 at=(100,50) button=0");
}

TEST_F(MacEventsTest, ScrollsPostLinesOnTwoWheels) {
  struct Case {
    std::string request;
    std::string wheels;
  };
  // Vertical amounts go to the first wheel and horizontal ones to the second, with up and left
  // positive. The last case gives no amount and expects 3 lines.
  const Case cases[] = {
      {R"("direction":"up","amount":3)", "(3,0,0)"},
      {R"("direction":"down","amount":2)", "(-2,0,0)"},
      {R"("direction":"left","amount":4)", "(0,4,0)"},
      {R"("direction":"right")", "(0,-3,0)"},
  };
  for (const Case& c : cases) {
    log().clear();
    EXPECT_EQ(send(R"({"action":"scroll","x":10,"y":20,)" + c.request + "}"), OK);
    EXPECT_EQ(log(),
              (Lines{"post tap=0 mouse type=5 at=(10,20) button=0", "post tap=0 scroll units=1 wheels=2 " + c.wheels}))
        << c.request;
  }
}

TEST_F(MacEventsTest, AKeyboardRequestOpensOneHidStateSourceAndReleasesItAtTheEnd) {
  EXPECT_EQ(send(R"({"action":"key_press","keys":["cmd","shift","v"]})"), OK);
  ASSERT_FALSE(log().empty());
  EXPECT_EQ(log().front(), "open source #1 state=1");
  EXPECT_EQ(log().back(), "release source #1");
  // Strips the open and release lines checked above, leaving the key events between them.
  const Lines keys(log().begin() + 1, log().end() - 1);
  // 0x120000 is command (0x100000) combined with shift (0x20000). The letter travels as text on
  // key code 0, and only on the way down.
  EXPECT_EQ(keys, (Lines{"post tap=0 key code=0 down source=#1 text=[0x76] flags=0x120000",
                         "post tap=0 key code=0 up source=#1 flags=0x120000"}));
}

TEST_F(MacEventsTest, NamedKeysPostTheirKeyCodeAndNoText) {
  EXPECT_EQ(send(R"({"action":"key_press","keys":["Enter"]})"), OK);
  // Key code 36 is Return. No flags appear because the fake prints them only once they have been
  // set.
  EXPECT_EQ(log(), (Lines{"open source #1 state=1", "post tap=0 key code=36 down source=#1",
                          "post tap=0 key code=36 up source=#1", "release source #1"}));
}

TEST_F(MacEventsTest, TypedTextTravelsAsUtf16UnitsWithoutFlags) {
  EXPECT_EQ(send(R"({"action":"type","text":"h\u00e9\ud83d\ude00"})"), OK);
  EXPECT_EQ(log(),
            (Lines{"open source #1 state=1", "post tap=0 key code=0 down source=#1 text=[0x68]",
                   "post tap=0 key code=0 up source=#1 text=[0x68]", "post tap=0 key code=0 down source=#1 text=[0xe9]",
                   "post tap=0 key code=0 up source=#1 text=[0xe9]",
                   "post tap=0 key code=0 down source=#1 text=[0xd83d 0xde00]",
                   "post tap=0 key code=0 up source=#1 text=[0xd83d 0xde00]", "release source #1"}));
}

TEST_F(MacEventsTest, RefusedCreationsPostNothingAndStillAnswerOk) {
  // Makes event and event source creation return null. The open source line is missing too, since
  // the fake refuses before logging, and the pointer reads as 0,0.
  macos_fakes::world().refuseCreation = true;
  EXPECT_EQ(send(R"({"action":"click","x":1,"y":2})"), OK);
  EXPECT_EQ(send(R"({"action":"scroll","x":1,"y":2,"direction":"up"})"), OK);
  EXPECT_EQ(send(R"({"action":"type","text":"ab"})"), OK);
  EXPECT_EQ(send(R"({"action":"cursor_position"})"), R"({"ok":true,"data":"0,0"})");
  EXPECT_TRUE(log().empty());
}

TEST_F(MacEventsTest, ThePointerIsReadFromAFreshEvent) {
  // Fractions separate truncation from other conversions: rounding down would turn -80.5 into -81,
  // and rounding to nearest would turn 10.9 into 11.
  macos_fakes::world().pointer = CGPoint{-80.5, 10.9};
  EXPECT_EQ(send(R"({"action":"cursor_position"})"), R"({"ok":true,"data":"-80,10"})");
}

}  // namespace
}  // namespace deskhand::platform::mac
