// The pointer actions: whole event sequences with their spacing on the virtual clock.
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

class MouseActions : public ::testing::Test {
 protected:
  // Sends one request; returns its response.
  std::string send(const std::string& request) { return respondTo(platform, request); }
  Lines events() const { return eventTexts(const_cast<FakePlatform&>(platform).events()); }
  uint64_t now() { return platform.clock().nowMicros(); }

  FakePlatform platform;
};

TEST_F(MouseActions, SingleClickIsMoveSettlePressHoldRelease) {
  EXPECT_EQ(send(R"({"action":"click","x":640,"y":360})"), OK);
  EXPECT_EQ(events(), (Lines{"@0 Moved 640,360", "@50000 LeftDown 640,360 state=1", "@100000 LeftUp 640,360 state=1"}));
  EXPECT_EQ(now(), 100000u);  // no wait after the release
}

TEST_F(MouseActions, UnknownClickTypesAreSingleClicks) {
  for (const char* clickType : {"single", "Double", "quadruple", ""}) {
    FakePlatform fresh;
    const std::string request = std::string(R"({"action":"click","x":1.5,"y":-2,"clickType":")") + clickType + "\"}";
    EXPECT_EQ(respondTo(fresh, request), OK);
    EXPECT_EQ(eventTexts(fresh.events()),
              (Lines{"@0 Moved 1.5,-2", "@50000 LeftDown 1.5,-2 state=1", "@100000 LeftUp 1.5,-2 state=1"}))
        << clickType;
  }
}

TEST_F(MouseActions, DoubleClick) {
  EXPECT_EQ(send(R"({"action":"click","x":5,"y":6,"clickType":"double"})"), OK);
  EXPECT_EQ(events(), (Lines{"@0 Moved 5,6", "@50000 LeftDown 5,6 state=1", "@100000 LeftUp 5,6 state=1",
                             "@150000 LeftDown 5,6 state=2", "@200000 LeftUp 5,6 state=2"}));
  EXPECT_EQ(now(), 200000u);
}

TEST_F(MouseActions, TripleClickEndsWithAWait) {
  EXPECT_EQ(send(R"({"action":"click","x":5,"y":6,"clickType":"triple"})"), OK);
  EXPECT_EQ(events(), (Lines{"@0 Moved 5,6", "@50000 LeftDown 5,6 state=1", "@100000 LeftUp 5,6 state=1",
                             "@150000 LeftDown 5,6 state=2", "@200000 LeftUp 5,6 state=2",
                             "@250000 LeftDown 5,6 state=3", "@300000 LeftUp 5,6 state=3"}));
  EXPECT_EQ(now(), 350000u);
}

TEST_F(MouseActions, RightAndMiddleClicks) {
  EXPECT_EQ(send(R"({"action":"click","x":5,"y":6,"clickType":"right"})"), OK);
  EXPECT_EQ(send(R"({"action":"click","x":5,"y":6,"clickType":"middle"})"), OK);
  EXPECT_EQ(events(), (Lines{"@0 Moved 5,6", "@50000 RightDown 5,6 button=1 state=1",
                             "@100000 RightUp 5,6 button=1 state=1", "@100000 Moved 5,6",
                             "@150000 OtherDown 5,6 button=2 state=1", "@200000 OtherUp 5,6 button=2 state=1"}));
}

TEST_F(MouseActions, RefusalsNameTheirFieldsAndPostNothing) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"action":"click","x":null,"y":5})", R"({"ok":false,"error":"click requires x, y"})"},
      {R"({"action":"click","y":5})", R"({"ok":false,"error":"click requires x, y"})"},
      {R"({"action":"drag","x":1,"y":2,"toX":3})", R"({"ok":false,"error":"drag requires x, y, toX, toY"})"},
      {R"({"action":"scroll","x":1,"y":2})", R"({"ok":false,"error":"scroll requires x, y, direction"})"},
      {R"({"action":"scroll","x":1,"direction":"up"})", R"({"ok":false,"error":"scroll requires x, y, direction"})"},
      {R"({"action":"mouse_down","x":1})", R"({"ok":false,"error":"mouse_down requires x, y"})"},
      {R"({"action":"move","x":1,"y":null})", R"({"ok":false,"error":"move requires x, y"})"},
  };
  for (const auto& [request, expected] : cases) EXPECT_EQ(send(request), expected) << request;
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(now(), 0u);
}

TEST_F(MouseActions, DragOfZeroLengthTakesSixStepsAtTheStart) {
  EXPECT_EQ(send(R"({"action":"drag","x":10,"y":20,"toX":10,"toY":20})"), OK);
  Lines expected{"@0 Moved 10,20", "@50000 LeftDown 10,20"};
  for (int i = 0; i < 6; ++i) expected.push_back("@" + std::to_string(100000 + i * 16666) + " Dragged 10,20");
  expected.push_back("@199996 LeftUp 10,20");
  EXPECT_EQ(events(), expected);
}

TEST_F(MouseActions, DragStepsFollowDistanceAndEaseOutOntoTheTarget) {
  struct Case {
    double toX, toY;
    size_t steps;
    uint32_t stepMicros;
  };
  // 400 points: 0.2 s, 12 steps; 3-4-5 triangle scaled to 1000: 0.5 s, 30 steps; farther: capped.
  for (const Case& c :
       {Case{400, 0, 12, 16666}, Case{600, 800, 30, 16666}, Case{1e6, 0, 30, 16666}, Case{300, 0, 9, 16666}}) {
    FakePlatform fresh;
    const std::string request = R"({"action":"drag","x":0,"y":0,"toX":)" + testing::numberText(c.toX) + R"(,"toY":)" +
                                testing::numberText(c.toY) + "}";
    EXPECT_EQ(respondTo(fresh, request), OK);
    const auto& recorded = fresh.events().events();
    ASSERT_EQ(recorded.size(), c.steps + 3) << request;
    for (size_t i = 1; i <= c.steps; ++i) {
      const auto& drag = recorded[1 + i].mouse;
      EXPECT_EQ(drag.type, platform::MouseEventType::LeftMouseDragged);
      EXPECT_FALSE(drag.clickState.has_value());
      const double t = static_cast<double>(i) / c.steps;
      const double e = 1 - (1 - t) * (1 - t) * (1 - t);
      EXPECT_DOUBLE_EQ(drag.point.x, c.toX * e);
      EXPECT_DOUBLE_EQ(drag.point.y, c.toY * e);
      EXPECT_EQ(recorded[1 + i].atMicros, 100000 + (i - 1) * c.stepMicros);
    }
    const auto& last = recorded[c.steps + 1];
    EXPECT_EQ(last.mouse.point.x, c.toX);
    EXPECT_EQ(last.mouse.point.y, c.toY);
    EXPECT_EQ(testing::mouseTypeName(recorded.back().mouse.type), "LeftUp");
    EXPECT_EQ(recorded.back().atMicros, 100000 + c.steps * c.stepMicros);
  }
}

// The easing as numbers a reader can check by hand: cubic ease-out over 12 steps of a 400-point
// drag covers 91.9 points in its first step, 350 by half way and 399.77 before the last.
TEST_F(MouseActions, DragEasesOutThroughKnownPoints) {
  EXPECT_EQ(send(R"({"action":"drag","x":0,"y":0,"toX":400,"toY":0})"), OK);
  const auto& recorded = platform.events().events();
  ASSERT_EQ(recorded.size(), 15u);  // move, down, 12 drags, up
  const std::pair<size_t, double> points[] = {{1, 91.89814814814815},   {3, 231.25}, {6, 350}, {9, 393.75},
                                              {11, 399.76851851851853}, {12, 400}};
  for (const auto& [step, x] : points) {
    EXPECT_NEAR(recorded[1 + step].mouse.point.x, x, 1e-9) << "step " << step;
    EXPECT_EQ(recorded[1 + step].mouse.point.y, 0) << "step " << step;
  }
}

TEST_F(MouseActions, DragLastStepIsExactlyTheTarget) {
  // 0.1 + (0.3 - 0.1) is not 0.3 in binary floating point; the drag must still end on 0.3.
  EXPECT_EQ(send(R"({"action":"drag","x":0.1,"y":0.1,"toX":0.3,"toY":0.3})"), OK);
  const auto& recorded = platform.events().events();
  const auto& lastDrag = recorded[recorded.size() - 2].mouse;
  EXPECT_EQ(lastDrag.point.x, 0.3);
  EXPECT_EQ(lastDrag.point.y, 0.3);
}

TEST_F(MouseActions, DragWithHugeCoordinatesDoesNotOverflowTheDistance) {
  EXPECT_EQ(send(R"({"action":"drag","x":-1e308,"y":-1e308,"toX":1e308,"toY":1e308})"), OK);
  EXPECT_EQ(platform.events().events().size(), 33u);  // move, down, 30 drags, up
}

TEST_F(MouseActions, ScrollDirectionsAndAmounts) {
  struct Case {
    const char* fields;
    const char* scroll;
  };
  const Case cases[] = {
      {R"("direction":"down")", "Scroll v=-3 h=0"},
      {R"("direction":"up")", "Scroll v=3 h=0"},
      {R"("direction":"left","amount":7)", "Scroll v=0 h=7"},
      {R"("direction":"right","amount":7)", "Scroll v=0 h=-7"},
      {R"("direction":"up","amount":-2)", "Scroll v=-2 h=0"},
      {R"("direction":"up","amount":0)", "Scroll v=0 h=0"},
      {R"("direction":"sideways","amount":5)", "Scroll v=0 h=0"},
      {R"("direction":"Up")", "Scroll v=0 h=0"},
      {R"("direction":"up","amount":2.0)", "Scroll v=2 h=0"},
      // beyond a 32-bit wheel count: bounded to the range, also after negation
      {R"("direction":"up","amount":9223372036854775807)", "Scroll v=2147483647 h=0"},
      {R"("direction":"down","amount":-9223372036854775808)", "Scroll v=2147483647 h=0"},
      {R"("direction":"right","amount":-2147483648)", "Scroll v=0 h=2147483647"},
      {R"("direction":"left","amount":-2147483648)", "Scroll v=0 h=-2147483648"},
      {R"("direction":"down","amount":2147483648)", "Scroll v=-2147483648 h=0"},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    EXPECT_EQ(respondTo(fresh, std::string(R"({"action":"scroll","x":3,"y":4,)") + c.fields + "}"), OK);
    EXPECT_EQ(eventTexts(fresh.events()), (Lines{"@0 Moved 3,4", std::string("@50000 ") + c.scroll})) << c.fields;
    EXPECT_EQ(fresh.clock().nowMicros(), 50000u);
  }
}

TEST_F(MouseActions, MouseDownMovesSettlesAndPresses) {
  EXPECT_EQ(send(R"({"action":"mouse_down","x":7,"y":8})"), OK);
  EXPECT_EQ(events(), (Lines{"@0 Moved 7,8", "@50000 LeftDown 7,8"}));
}

TEST_F(MouseActions, MouseUpReleasesAtGivenOrCurrentPositionWithoutWaiting) {
  platform.events().setPointer(platform::Point{100.5, 200.25});
  EXPECT_EQ(send(R"({"action":"mouse_up","x":1,"y":2})"), OK);
  platform.events().setPointer(platform::Point{100.5, 200.25});
  EXPECT_EQ(send(R"({"action":"mouse_up","x":1})"), OK);
  platform.events().setPointer(std::nullopt);
  EXPECT_EQ(send(R"({"action":"mouse_up"})"), OK);
  EXPECT_EQ(events(), (Lines{"@0 LeftUp 1,2", "@0 LeftUp 100.5,200.25", "@0 LeftUp 0,0"}));
}

TEST_F(MouseActions, MoveSettles) {
  EXPECT_EQ(send(R"({"action":"move","x":-80.5,"y":1e3})"), OK);
  EXPECT_EQ(events(), (Lines{"@0 Moved -80.5,1000"}));
  EXPECT_EQ(now(), 50000u);
}

TEST_F(MouseActions, CursorPositionTruncatesTowardZero) {
  const std::vector<std::pair<std::optional<platform::Point>, std::string>> cases{
      {platform::Point{100.7, 200.2}, "100,200"},
      {platform::Point{-80.5, 10.9}, "-80,10"},
      {platform::Point{0.9, -0.9}, "0,0"},
      {platform::Point{-1920, 1e15}, "-1920,1000000000000000"},
      {std::nullopt, "0,0"},
  };
  for (const auto& [pointer, data] : cases) {
    FakePlatform fresh;
    fresh.events().setPointer(pointer);
    EXPECT_EQ(respondTo(fresh, R"({"action":"cursor_position","x":5,"y":5})"), R"({"ok":true,"data":")" + data + "\"}");
    EXPECT_TRUE(fresh.events().events().empty());
  }
}

TEST_F(MouseActions, DroppedEventsStillWaitAndAnswerOk) {
  platform.events().setDropEvents(true);
  EXPECT_EQ(send(R"({"action":"click","x":1,"y":2,"clickType":"triple"})"), OK);
  EXPECT_EQ(send(R"({"action":"drag","x":0,"y":0,"toX":400,"toY":0})"), OK);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(now(), 350000u + 100000u + 12 * 16666u);
}

}  // namespace
}  // namespace deskhand
