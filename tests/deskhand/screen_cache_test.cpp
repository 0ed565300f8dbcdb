// The screen-content cache: warm-up, freshness on the wall clock, the query deadline on the
// monotonic clock, and answers that come late or never.
#include <gtest/gtest.h>

#include "deskhand/screen_cache.h"
#include "screen_harness.h"

namespace deskhand {
namespace {

using platform::ShareableContent;
using platform::fake::AnswerPlan;
using testing::display;
using testing::ScreenTest;

constexpr const char* LIST = R"({"action":"list_displays"})";
constexpr uint64_t SECOND = 1'000'000;  // virtual microseconds

std::string listOf(uint32_t id) {
  return R"([{"id":)" + std::to_string(id) + R"(,"width":100,"height":50,"originX":0,"originY":0}])";
}

class ScreenCacheTest : public ScreenTest {
 protected:
  void SetUp() override { screen().setContent(ShareableContent{{display(1, 100, 50)}, {}}); }
};

TEST_F(ScreenCacheTest, WarmUpFillsTheCacheBeforeTheFirstRequest) {
  startDaemon();
  EXPECT_EQ(screen().contentQueries(), 1);
  EXPECT_TRUE(output.str().empty()) << "the warm-up answers nobody";
  EXPECT_EQ(send(LIST).data, listOf(1));
  EXPECT_EQ(screen().contentQueries(), 1);
}

TEST_F(ScreenCacheTest, FreshForJustUnderThirtySecondsOfWallClock) {
  startDaemon();
  screen().advanceMicros(29'900'000);
  send(LIST);
  const platform::ShareableContentRef first = context.screenCache.shareableCache;
  send(LIST);
  EXPECT_EQ(screen().contentQueries(), 1);
  EXPECT_EQ(context.screenCache.shareableCache, first) << "both requests share one content";

  screen().advanceMicros(100'000);  // exactly 30.0 s after the store: stale
  send(LIST);
  EXPECT_EQ(screen().contentQueries(), 2);
  EXPECT_NE(context.screenCache.shareableCache, first);
}

TEST_F(ScreenCacheTest, ClockSetBackLeavesTheContentFresh) {
  startDaemon();
  clock().setWallOrigin(1'700'000'000.0 - 3600);
  send(LIST);
  EXPECT_EQ(screen().contentQueries(), 1);
}

TEST_F(ScreenCacheTest, FailedWarmUpIsRetriedByTheFirstRequest) {
  screen().queueContentPlan(AnswerPlan::failing());
  screen().queueContentPlan(AnswerPlan::failing());
  startDaemon();
  EXPECT_EQ(context.screenCache.shareableCache, nullptr);
  const auto reply = send(LIST);
  EXPECT_EQ(reply.line, R"({"ok":false,"error":"SCShareableContent unavailable"})");
  EXPECT_EQ(screen().contentQueries(), 2);
  EXPECT_EQ(send(LIST).data, listOf(1)) << "the third query answers";
}

TEST_F(ScreenCacheTest, SilentPlatformBlocksStartUpForThreeSecondsAtMost) {
  screen().queueContentPlan(AnswerPlan::never());
  startDaemon();
  EXPECT_EQ(clock().nowMicros(), 3 * SECOND);
  EXPECT_EQ(context.screenCache.shareableCache, nullptr);
}

TEST_F(ScreenCacheTest, AnswerWithinTheDeadlineIsUsedOneAfterItIsNot) {
  screen().queueContentPlan(AnswerPlan::after(2'900'000));
  startDaemon();
  EXPECT_NE(context.screenCache.shareableCache, nullptr);
  EXPECT_EQ(clock().nowMicros(), 2'900'000u) << "the wait ends with the answer";

  invalidateShareableCache(context);
  screen().queueContentPlan(AnswerPlan::after(3'100'000));
  EXPECT_EQ(getShareableContent(context), nullptr);
  EXPECT_EQ(clock().nowMicros(), 5'900'000u);
}

TEST_F(ScreenCacheTest, FailureAfterStalenessKeepsTheStaleEntryAndQueriesAgainNextTime) {
  startDaemon();
  const platform::ShareableContentRef stale = context.screenCache.shareableCache;
  const double storedAt = *context.screenCache.shareableCacheTime;
  screen().advanceMicros(31 * SECOND);
  screen().queueContentPlan(AnswerPlan::failing());
  EXPECT_EQ(send(LIST).error, "SCShareableContent unavailable") << "the stale content is not handed out";
  EXPECT_EQ(context.screenCache.shareableCache, stale);
  EXPECT_EQ(context.screenCache.shareableCacheTime, storedAt);
  EXPECT_EQ(send(LIST).data, listOf(1));
  EXPECT_EQ(screen().contentQueries(), 3);
}

TEST_F(ScreenCacheTest, InvalidateForcesAQueryWhateverTheAge) {
  startDaemon();
  invalidateShareableCache(context);
  EXPECT_EQ(context.screenCache.shareableCache, nullptr);
  EXPECT_FALSE(context.screenCache.shareableCacheTime);
  send(LIST);
  EXPECT_EQ(screen().contentQueries(), 2);
}

TEST_F(ScreenCacheTest, ContentWithoutDisplaysIsCachedLikeAnyOther) {
  screen().setContent(ShareableContent{});
  startDaemon();
  EXPECT_EQ(send(LIST).data, "[]");
  EXPECT_EQ(send(R"({"action":"screenshot"})").error, "display not found");
  EXPECT_EQ(screen().contentQueries(), 1);
}

TEST_F(ScreenCacheTest, LateAnswerNeitherFillsTheCacheNorDisturbsALaterQuery) {
  // The warm-up's answer comes at 3.5 s, after its deadline; it carries display 1.
  screen().queueContentPlan(AnswerPlan::after(3'500'000));
  startDaemon();
  EXPECT_EQ(context.screenCache.shareableCache, nullptr);

  // The next query is issued at 3 s and answered at 4 s with display 2: the late answer is
  // delivered during its wait, into its own holder.
  screen().setContent(ShareableContent{{display(2, 100, 50)}, {}});
  screen().queueContentPlan(AnswerPlan::after(SECOND));
  EXPECT_EQ(send(LIST).data, listOf(2));
  EXPECT_EQ(clock().nowMicros(), 4 * SECOND);
  EXPECT_EQ(screen().pendingAnswers(), 0u);
  EXPECT_EQ(send(LIST).data, listOf(2)) << "the cache holds the answer that came in time";
}

TEST_F(ScreenCacheTest, AnswerAfterTheRequestWasAnsweredIsDropped) {
  startDaemon();
  invalidateShareableCache(context);
  screen().queueContentPlan(AnswerPlan::after(5 * SECOND));
  EXPECT_EQ(send(LIST).error, "SCShareableContent unavailable");
  screen().advanceMicros(10 * SECOND);  // the answer arrives now, with nobody waiting
  EXPECT_EQ(screen().pendingAnswers(), 0u);
  EXPECT_EQ(context.screenCache.shareableCache, nullptr);
}

}  // namespace
}  // namespace deskhand
