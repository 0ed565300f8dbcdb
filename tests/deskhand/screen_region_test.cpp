// The `screenshot_region` action: the display holding the centre, edges, magnitudes, rounding,
// and every failure.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "deskhand/screenshot.h"
#include "deskhand/screenshot_region.h"
#include "screen_harness.h"

namespace deskhand {
namespace {

using platform::CaptureRequest;
using platform::ShareableContent;
using platform::fake::AnswerPlan;
using testing::app;
using testing::decodePayload;
using testing::display;
using testing::ScreenTest;

class RegionTest : public ScreenTest {
 protected:
  void SetUp() override {
    // Two displays side by side, the second shorter; a third far away and huge.
    screen().setContent(
        ShareableContent{{display(1, 1000, 800), display(2, 800, 600, 1000, 0), display(3, 40000, 40000, 0, 100000)},
                         {app("com.example.host")}});
    startDaemon();
  }

  std::string region(const std::string& fields) { return R"({"action":"screenshot_region",)" + fields + "}"; }
  const CaptureRequest& lastCapture() { return screen().captureRequests().back(); }
};

TEST_F(RegionTest, RequiresAllFourFieldsBeforeAnythingElse) {
  invalidateShareableCache(context);
  for (const char* fields :
       {R"("regionY":0,"regionW":5,"regionH":5)", R"("regionX":0,"regionW":5,"regionH":5)",
        R"("regionX":0,"regionY":0,"regionH":5)", R"("regionX":0,"regionY":0,"regionW":5,"regionH":null)"}) {
    EXPECT_EQ(send(region(fields)).line, R"({"ok":false,"error":"screenshot_region requires regionX\/Y\/W\/H"})")
        << fields;
  }
  EXPECT_EQ(screen().contentQueries(), 1) << "refused without asking the platform";
}

// What one region request captures: the display, the source rectangle relative to it, and the
// picture's size in pixels.
struct Geometry {
  const char* why;
  double x, y, w, h;
  uint32_t displayID;
  platform::Rect source;
  int64_t pixelWidth, pixelHeight;
};

TEST_F(RegionTest, SourceRectangleAndPictureSize) {
  const Geometry cases[] = {
      {"inside the first display", 10, 20, 300, 200, 1, {10, 20, 300, 200}, 300, 200},
      {"straddling: the centre's display, moved to its left edge", 900, 100, 300, 100, 2, {0, 100, 300, 100}, 300, 100},
      {"centre on the shared edge belongs to the right display", 950, 10, 100, 10, 2, {0, 10, 100, 10}, 100, 10},
      {"starting 100 left of the display keeps its size", -100, 0, 300, 50, 1, {0, 0, 300, 50}, 300, 50},
      {"centre on no display: the first display", -500, 10, 100, 50, 1, {0, 10, 100, 50}, 100, 50},
      {"wholly above: from the top edge", 5, -900, 40, 30, 1, {5, 0, 40, 30}, 40, 30},
      {"cut at the right edge", 950, 700, 60, 20, 1, {950, 700, 50, 20}, 50, 20},
      {"cut at the bottom edge of the shorter display", 1100, 540, 100, 100, 2, {100, 540, 100, 60}, 100, 60},
      {"0.3 units wide gives one pixel", 10, 10, 0.3, 5, 1, {10, 10, 0.3, 5}, 1, 5},
      {"10.5 units give 11 pixels", 10, 10, 10.5, 10.4, 1, {10, 10, 10.5, 10.4}, 11, 10},
      {"negative width counts by magnitude from the given origin", 200, 10, -50, 20, 1, {200, 10, 50, 20}, 50, 20},
      {"negative height likewise", 200, 300, 20, -100, 1, {200, 300, 20, 100}, 20, 100},
      {"the largest picture side", 0, 100000, 16384, 2, 3, {0, 0, 16384, 2}, 16384, 2},
  };
  for (const Geometry& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string line = nlohmann::json{
        {"action", "screenshot_region"},
        {"regionX", c.x},
        {"regionY", c.y},
        {"regionW", c.w},
        {"regionH", c.h}}.dump();
    const auto reply = send(line);
    ASSERT_TRUE(reply.ok) << line << " -> " << reply.line;
    EXPECT_EQ(lastCapture().display.displayID, c.displayID);
    ASSERT_TRUE(lastCapture().sourceRect);
    EXPECT_DOUBLE_EQ(lastCapture().sourceRect->x, c.source.x);
    EXPECT_DOUBLE_EQ(lastCapture().sourceRect->y, c.source.y);
    EXPECT_DOUBLE_EQ(lastCapture().sourceRect->width, c.source.width);
    EXPECT_DOUBLE_EQ(lastCapture().sourceRect->height, c.source.height);
    EXPECT_EQ(lastCapture().width, c.pixelWidth);
    EXPECT_EQ(lastCapture().height, c.pixelHeight);
    if (c.pixelWidth < 1000) {  // the picture is the capture, unscaled
      const auto picture = decodePayload(reply.data);
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->width, c.pixelWidth);
      EXPECT_EQ(picture->height, c.pixelHeight);
    }
  }
}

TEST_F(RegionTest, RegionsWithNothingOnTheDisplayAreRefused) {
  const size_t capturesBefore = screen().captureRequests().size();
  for (const char* fields : {
           R"("regionX":10,"regionY":10,"regionW":0,"regionH":10)",
           R"("regionX":10,"regionY":10,"regionW":10,"regionH":0)",
           R"("regionX":10,"regionY":10,"regionW":-0.0,"regionH":10)",
           // origin at the first display's right edge, centre on no display
           R"("regionX":1000,"regionY":700,"regionW":10,"regionH":10)",
           // origin on the first display's bottom edge
           R"("regionX":5,"regionY":800,"regionW":10,"regionH":10)",
           R"("regionX":1e308,"regionY":10,"regionW":1e308,"regionH":10)",
           // more pixels on a side than any picture the daemon makes
           R"("regionX":0,"regionY":100000,"regionW":16385,"regionH":10)",
           R"("regionX":0,"regionY":100000,"regionW":40000,"regionH":40000)",
       }) {
    EXPECT_EQ(send(region(fields)).line, R"({"ok":false,"error":"region outside display bounds"})") << fields;
  }
  EXPECT_EQ(screen().captureRequests().size(), capturesBefore);
}

// The wire cannot carry them, but a Command can: no crash, no huge picture, no request the
// platform cannot make sense of.
TEST_F(RegionTest, NonFiniteFieldsAreCutOrRefused) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  struct Case {
    double x, y, w, h;
    std::optional<platform::Rect> source;
  };
  const Case cases[] = {
      {990, 0, inf, 10, platform::Rect{990, 0, 10, 10}},  // cut at the edge like any long region
      {-inf, 5, 5, 5, platform::Rect{0, 5, 5, 5}},        // starts at the left edge
      {inf, 5, 5, 5, std::nullopt},
      {5, 5, -inf, 5, platform::Rect{5, 5, 995, 5}},
      {nan, 5, 5, 5, std::nullopt},
      {5, nan, 5, 5, std::nullopt},
      {5, 5, nan, 5, std::nullopt},
      {5, 5, 5, nan, std::nullopt},
  };
  for (const Case& c : cases) {
    Command command;
    command.action = "screenshot_region";
    command.regionX = c.x;
    command.regionY = c.y;
    command.regionW = c.w;
    command.regionH = c.h;
    const size_t before = screen().captureRequests().size();
    output.str("");
    handleScreenshotRegion(context, command);
    SCOPED_TRACE(output.str());
    if (!c.source) {
      EXPECT_EQ(output.str(), "{\"ok\":false,\"error\":\"region outside display bounds\"}\n");
      EXPECT_EQ(screen().captureRequests().size(), before);
      continue;
    }
    ASSERT_EQ(screen().captureRequests().size(), before + 1);
    const platform::Rect& source = *lastCapture().sourceRect;
    EXPECT_EQ(source.x, c.source->x);
    EXPECT_EQ(source.y, c.source->y);
    EXPECT_EQ(source.width, c.source->width);
    EXPECT_EQ(source.height, c.source->height);
  }
}

TEST_F(RegionTest, ScreenshotFieldsChangeNothingAndTheCacheIsNeverDropped) {
  send(region(R"("regionX":10,"regionY":20,"regionW":30,"regionH":40,"displayId":2,"width":5,"height":5)"));
  EXPECT_EQ(lastCapture().display.displayID, 1u);
  EXPECT_EQ(lastCapture().width, 30);
  EXPECT_EQ(lastCapture().height, 40);
  EXPECT_EQ(screen().contentQueries(), 1);
}

TEST_F(RegionTest, ExcludedApplicationsAsForScreenshots) {
  send(region(R"("regionX":10,"regionY":20,"regionW":30,"regionH":40,"excludeBundleId":"com.example.host")"));
  ASSERT_EQ(lastCapture().excludedApplications.size(), 1u);
  EXPECT_EQ(lastCapture().excludedApplications[0].bundleIdentifier, "com.example.host");
}

TEST_F(RegionTest, Failures) {
  const std::string valid = region(R"("regionX":10,"regionY":20,"regionW":30,"regionH":40)");

  screen().queueCapturePlan(AnswerPlan::failing());
  EXPECT_EQ(send(valid).line, R"({"ok":false,"error":"region capture failed"})");
  screen().queueCapturePlan(AnswerPlan::never());
  EXPECT_EQ(send(valid).error, "region capture failed");

  screen().setImageMaker([](const CaptureRequest&) { return std::optional(platform::Image{}); });
  EXPECT_EQ(send(valid).line, R"({"ok":false,"error":"region encode failed"})");

  screen().setContent(ShareableContent{});
  invalidateShareableCache(context);
  EXPECT_EQ(send(valid).line, R"({"ok":false,"error":"region display not found"})");

  invalidateShareableCache(context);
  screen().queueContentPlan(AnswerPlan::failing());
  EXPECT_EQ(send(valid).line, R"({"ok":false,"error":"SCShareableContent unavailable"})");
}

}  // namespace
}  // namespace deskhand
