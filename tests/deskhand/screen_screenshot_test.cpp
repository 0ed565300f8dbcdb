// The `screenshot` action: display choice and its re-query, excluded applications, sizes,
// compression and every failure.
#include <gtest/gtest.h>

#include <algorithm>

#include "deskhand/screenshot.h"
#include "screen_harness.h"

namespace deskhand {
namespace {

using platform::CaptureRequest;
using platform::ShareableContent;
using platform::fake::AnswerPlan;
using platform::fake::Rgb;
using testing::app;
using testing::decodePayload;
using testing::display;
using testing::ScreenTest;

constexpr Rgb RED{220, 20, 20};
constexpr Rgb BLUE{20, 20, 220};
constexpr Rgb GREEN{20, 200, 20};

void expectColor(const testing::Picture& picture, Rgb color) {
  for (const auto& [x, y] :
       {std::pair{0, 0}, {picture.width / 2, picture.height / 2}, {picture.width - 1, picture.height - 1}}) {
    const auto got = picture.at(x, y);
    EXPECT_NEAR(got[0], color.r, 6) << x << "," << y;
    EXPECT_NEAR(got[1], color.g, 6) << x << "," << y;
    EXPECT_NEAR(got[2], color.b, 6) << x << "," << y;
  }
}

class ScreenshotTest : public ScreenTest {
 protected:
  void SetUp() override {
    screen().setContent(ShareableContent{{display(7, 640, 400), display(9, 320, 240, 640, 0)},
                                         {app("com.example.host"), app("com.example.other")}});
    screen().setDisplayColor(7, RED);
    screen().setDisplayColor(9, BLUE);
    screen().setDisplayColor(11, GREEN);
    startDaemon();
  }
  const CaptureRequest& lastCapture() { return screen().captureRequests().back(); }
};

TEST_F(ScreenshotTest, FirstDisplayStretchedToTheDefaultSize) {
  const auto reply = send(R"({"action":"screenshot"})");
  ASSERT_TRUE(reply.ok) << reply.line;
  EXPECT_FALSE(reply.error);
  const auto picture = decodePayload(reply.data);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1456);
  EXPECT_EQ(picture->height, 819);
  expectColor(*picture, RED);

  ASSERT_EQ(screen().captureRequests().size(), 1u);
  EXPECT_EQ(lastCapture().display.displayID, 7u);
  EXPECT_EQ(lastCapture().width, 640);
  EXPECT_EQ(lastCapture().height, 400);
  EXPECT_FALSE(lastCapture().sourceRect);
  EXPECT_TRUE(lastCapture().excludedApplications.empty());
}

TEST_F(ScreenshotTest, PlainPicturesComeBackInTheirExactColourAtEveryRatio) {
  // A gain even 1% off one would darken white by 3; 4:2:0 and JPEG rounding stay within 2.
  for (const uint8_t grey : {uint8_t{255}, uint8_t{128}, uint8_t{0}, uint8_t{201}}) {
    screen().setDisplayColor(7, Rgb{grey, grey, grey});
    for (const char* request : {R"({"action":"screenshot"})", R"({"action":"screenshot","width":485,"height":303})",
                                R"({"action":"screenshot","width":160,"height":100})"}) {
      const auto picture = decodePayload(send(request).data);
      ASSERT_TRUE(picture) << request;
      const auto [low, high] = std::minmax_element(picture->rgb.begin(), picture->rgb.end());
      EXPECT_GE(*low + 2, grey) << int(grey) << " " << request;
      EXPECT_LE(*high, grey + 2) << int(grey) << " " << request;
    }
  }
}

TEST_F(ScreenshotTest, DisplayIdPicksThatDisplay) {
  const auto picture = decodePayload(send(R"({"action":"screenshot","displayId":9})").data);
  ASSERT_TRUE(picture);
  expectColor(*picture, BLUE);
  EXPECT_EQ(lastCapture().display.displayID, 9u);
  EXPECT_EQ(lastCapture().width, 320);
  EXPECT_EQ(screen().contentQueries(), 1);
}

TEST_F(ScreenshotTest, EachSideDefaultsOnItsOwn) {
  struct Case {
    const char* request;
    int width;
    int height;
  };
  for (const Case& c : {Case{R"({"action":"screenshot","width":800})", 800, 819},
                        Case{R"({"action":"screenshot","height":300})", 1456, 300},
                        Case{R"({"action":"screenshot","width":33,"height":2000})", 33, 2000},
                        Case{R"({"action":"screenshot","width":1,"height":1})", 1, 1}}) {
    const auto picture = decodePayload(send(c.request).data);
    ASSERT_TRUE(picture) << c.request;
    EXPECT_EQ(picture->width, c.width) << c.request;
    EXPECT_EQ(picture->height, c.height) << c.request;
  }
}

TEST_F(ScreenshotTest, SizesOutsideOneTo16384AreRefusedBeforeAnyCapture) {
  for (const char* request :
       {R"({"action":"screenshot","width":0})", R"({"action":"screenshot","height":-1})",
        R"({"action":"screenshot","width":16385})", R"({"action":"screenshot","height":9223372036854775807})",
        R"({"action":"screenshot","width":-9223372036854775808})"}) {
    EXPECT_EQ(send(request).line, R"({"ok":false,"error":"screenshot size out of range"})") << request;
  }
  EXPECT_TRUE(screen().captureRequests().empty());
  EXPECT_TRUE(send(R"({"action":"screenshot","width":16384,"height":2})").ok);
}

TEST_F(ScreenshotTest, UnknownIdRequeriesAndFallsBackToTheFirstDisplay) {
  const auto reply = send(R"({"action":"screenshot","displayId":12345})");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(screen().contentQueries(), 2);
  EXPECT_EQ(lastCapture().display.displayID, 7u);
}

TEST_F(ScreenshotTest, DisplayConnectedAfterCachingIsFoundByTheRequery) {
  screen().setContent(ShareableContent{{display(7, 640, 400), display(11, 200, 100)}, {}});
  const auto picture = decodePayload(send(R"({"action":"screenshot","displayId":11})").data);
  ASSERT_TRUE(picture);
  expectColor(*picture, GREEN);
  EXPECT_EQ(lastCapture().display.displayID, 11u);
  // The re-queried content is the cache's now.
  send(R"({"action":"list_displays"})");
  EXPECT_EQ(screen().contentQueries(), 2);
}

TEST_F(ScreenshotTest, RequeryUsesTheNewContentsApplications) {
  screen().setContent(ShareableContent{{display(11, 200, 100)}, {app("com.new"), app("com.example.host")}});
  send(R"({"action":"screenshot","displayId":11,"excludeBundleId":"com.new"})");
  ASSERT_EQ(lastCapture().excludedApplications.size(), 1u);
  EXPECT_EQ(lastCapture().excludedApplications[0].bundleIdentifier, "com.new");
}

TEST_F(ScreenshotTest, DisplayNotFound) {
  // The re-query fails.
  screen().queueContentPlan(AnswerPlan::failing());
  EXPECT_EQ(send(R"({"action":"screenshot","displayId":99})").line, R"({"ok":false,"error":"display not found"})");
  // The re-query lists no display.
  screen().setContent(ShareableContent{});
  EXPECT_EQ(send(R"({"action":"screenshot","displayId":99})").error, "display not found");
  // No id, and the (now cached) content lists no display.
  EXPECT_EQ(send(R"({"action":"screenshot"})").error, "display not found");
  EXPECT_TRUE(screen().captureRequests().empty());
}

TEST_F(ScreenshotTest, ContentUnavailable) {
  invalidateShareableCache(context);
  screen().queueContentPlan(AnswerPlan::never());
  EXPECT_EQ(send(R"({"action":"screenshot"})").line, R"({"ok":false,"error":"SCShareableContent unavailable"})");
}

TEST_F(ScreenshotTest, CaptureFailureOrSilenceLeavesTheCacheAlone) {
  const platform::ShareableContentRef cached = context.screenCache.shareableCache;
  screen().queueCapturePlan(AnswerPlan::failing());
  EXPECT_EQ(send(R"({"action":"screenshot"})").line, R"({"ok":false,"error":"screenshot capture failed"})");

  const uint64_t before = clock().nowMicros();
  screen().queueCapturePlan(AnswerPlan::never());
  EXPECT_EQ(send(R"({"action":"screenshot"})").error, "screenshot capture failed");
  EXPECT_EQ(clock().nowMicros() - before, 4'000'000u);

  screen().queueCapturePlan(AnswerPlan::after(4'500'000));
  EXPECT_EQ(send(R"({"action":"screenshot"})").error, "screenshot capture failed");
  // The late picture arrives while the next capture waits; that capture gets its own.
  screen().queueCapturePlan(AnswerPlan::after(1'000'000));
  EXPECT_TRUE(send(R"({"action":"screenshot","displayId":9})").ok);
  EXPECT_EQ(context.screenCache.shareableCache, cached);
  EXPECT_EQ(screen().contentQueries(), 1);
}

TEST_F(ScreenshotTest, UnreadablePictureIsAnEncodeFailure) {
  screen().setImageMaker([](const CaptureRequest&) {
    platform::Image broken = platform::makeImage(4, 4, platform::PixelLayout::Rgbx, std::vector<uint8_t>(64));
    broken.stride = 8;  // shorter than a row
    return std::optional(broken);
  });
  EXPECT_EQ(send(R"({"action":"screenshot"})").line, R"({"ok":false,"error":"screenshot encode failed"})");
}

TEST_F(ScreenshotTest, PictureOfAnotherSizeIsStillStretchedToTheRequest) {
  screen().setImageMaker([](const CaptureRequest&) {
    return std::optional(platform::makeImage(3, 5, platform::PixelLayout::Bgrx, std::vector<uint8_t>(60, 200)));
  });
  const auto picture = decodePayload(send(R"({"action":"screenshot","width":90,"height":40})").data);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 90);
  EXPECT_EQ(picture->height, 40);
}

TEST_F(ScreenshotTest, DegenerateDisplaySizeCapturesAtLeastOnePixel) {
  screen().setContent(ShareableContent{{display(3, 0, -5)}, {}});
  invalidateShareableCache(context);
  EXPECT_TRUE(send(R"({"action":"screenshot"})").ok);
  EXPECT_EQ(lastCapture().width, 1);
  EXPECT_EQ(lastCapture().height, 1);
}

TEST_F(ScreenshotTest, ExcludedApplicationsMatchTheWholeIdentifierExactly) {
  screen().setContent(
      ShareableContent{{display(7, 64, 40)}, {app("com.a"), app("com.A"), app(""), app("com.a"), app("com.ab")}});
  invalidateShareableCache(context);
  struct Case {
    const char* request;
    std::vector<std::string> excluded;
  };
  for (const Case& c :
       {Case{R"({"action":"screenshot","width":16,"height":16})", {}},
        Case{R"({"action":"screenshot","width":16,"height":16,"excludeBundleId":null})", {}},
        Case{R"({"action":"screenshot","width":16,"height":16,"excludeBundleId":"com.a"})", {"com.a", "com.a"}},
        Case{R"({"action":"screenshot","width":16,"height":16,"excludeBundleId":"COM.A"})", {}},
        Case{R"({"action":"screenshot","width":16,"height":16,"excludeBundleId":"com.a "})", {}},
        Case{R"({"action":"screenshot","width":16,"height":16,"excludeBundleId":"com."})", {}},
        Case{R"({"action":"screenshot","width":16,"height":16,"excludeBundleId":""})", {""}},
        Case{R"({"action":"screenshot","width":16,"height":16,"excludeBundleId":"org.none"})", {}}}) {
    ASSERT_TRUE(send(c.request).ok) << c.request;
    std::vector<std::string> got;
    for (const auto& excluded : lastCapture().excludedApplications) got.push_back(excluded.bundleIdentifier);
    EXPECT_EQ(got, c.excluded) << c.request;
  }
}

TEST_F(ScreenshotTest, ExcludeWindowIdChangesNothing) {
  send(R"({"action":"screenshot","excludeWindowId":42})");
  EXPECT_TRUE(lastCapture().excludedApplications.empty());
  EXPECT_EQ(lastCapture().display.displayID, 7u);
}

TEST(CompressionFactor, QualityOverOneHundredUnbounded) {
  struct Case {
    std::optional<int64_t> quality;
    double factor;
  };
  for (const Case& c :
       {Case{std::nullopt, 0.75}, Case{80, 0.8}, Case{100, 1.0}, Case{150, 1.5}, Case{-5, -0.05}, Case{0, 0.0}}) {
    Command command;
    command.quality = c.quality;
    EXPECT_DOUBLE_EQ(compressionFactorFor(command), c.factor);
  }
}

TEST_F(ScreenshotTest, HigherQualityGivesALargerFile) {
  screen().setImageMaker([](const CaptureRequest& request) {
    std::vector<uint8_t> noise(static_cast<size_t>(request.width * request.height * 4));
    uint32_t state = 12345;
    for (auto& byte : noise) byte = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 16);
    return std::optional(platform::makeImage(request.width, request.height, platform::PixelLayout::Rgbx, noise));
  });
  const auto low = send(R"({"action":"screenshot","width":200,"height":100,"quality":10})").data;
  const auto mid = send(R"({"action":"screenshot","width":200,"height":100})").data;
  const auto high = send(R"({"action":"screenshot","width":200,"height":100,"quality":150})").data;
  ASSERT_TRUE(low && mid && high);
  EXPECT_LT(low->size(), mid->size());
  EXPECT_LT(mid->size(), high->size());
}

}  // namespace
}  // namespace deskhand
