// The `list_displays` action and its array text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "deskhand/list_displays.h"
#include "screen_harness.h"

namespace deskhand {
namespace {

using platform::Display;
using platform::ShareableContent;
using platform::fake::AnswerPlan;
using testing::ScreenTest;

class ListDisplaysTest : public ScreenTest {};

TEST_F(ListDisplaysTest, EveryDisplayInOrderWithTruncatedOrigins) {
  screen().setContent(ShareableContent{{Display{4294967295u, 1920, 1080, {-0.5, 100.75, 1920, 1080}, nullptr},
                                        Display{2, 1280, 1024, {-1280.9, -24, 1280, 1024}, nullptr}},
                                       {}});
  startDaemon();
  const auto reply = send(R"({"action":"list_displays","displayId":2})");
  EXPECT_EQ(reply.data, R"([{"id":4294967295,"width":1920,"height":1080,"originX":0,"originY":100},)"
                        R"({"id":2,"width":1280,"height":1024,"originX":-1280,"originY":-24}])");
  // The array travels as a string: its quotes escaped, no nested JSON.
  EXPECT_EQ(reply.line.rfind(R"({"ok":true,"data":"[{\"id\":4294967295,)", 0), 0u) << reply.line;
}

TEST_F(ListDisplaysTest, NoDisplaysIsAnEmptyArray) {
  startDaemon();
  EXPECT_EQ(send(R"({"action":"list_displays"})").line, R"({"ok":true,"data":"[]"})");
}

TEST_F(ListDisplaysTest, ContentUnavailable) {
  screen().setContentPlan(AnswerPlan::failing());
  startDaemon();
  EXPECT_EQ(send(R"({"action":"list_displays"})").line, R"({"ok":false,"error":"SCShareableContent unavailable"})");
}

TEST(DisplayListJson, OriginsThatCannotBeIntegersArePinned) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const ShareableContent content{
      {Display{1, 0, -3, {std::nan(""), inf, 0, 0}, nullptr}, Display{2, 1, 1, {-inf, 1e300, 0, 0}, nullptr},
       Display{3, 1, 1, {-9223372036854775808.0, 9223372036854775808.0, 0, 0}, nullptr}},
      {}};
  EXPECT_EQ(displayListJson(content),
            R"([{"id":1,"width":0,"height":-3,"originX":0,"originY":9223372036854775807},)"
            R"({"id":2,"width":1,"height":1,"originX":-9223372036854775808,"originY":9223372036854775807},)"
            R"({"id":3,"width":1,"height":1,"originX":-9223372036854775808,"originY":9223372036854775807}])");
}

}  // namespace
}  // namespace deskhand
