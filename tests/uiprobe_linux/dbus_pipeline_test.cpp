// The pipeline against a scripted peer: replies found by serial whatever their order, the
// window, per-call timeouts, giving up on a stopped application, a peer that hangs up, and
// the deadline of one wait.

#include "uiprobe/platform/linux/dbus_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fake_atspi_peer.h"
#include "steady_nanos.h"

namespace uiprobe::platform::linuxdesk::dbus {
namespace {

using uiprobe::testing::Answer;
using uiprobe::testing::FakeAccessible;
using uiprobe::testing::FakeAtspiPeer;
using uiprobe::testing::MS;
using uiprobe::testing::steadyNanos;

// What one GetRole call came back with.
struct RoleOutcome {
  // A count rather than a flag, so a callback that runs twice shows up as 2 where the tests expect
  // 1.
  int completions = 0;
  std::optional<uint32_t> role;
  bool gotReply = false;  // a message, as opposed to the null of a failed call
};

class LinuxDbusPipeline : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test waits on a peer without
  // an address.
  void SetUp() override { ASSERT_FALSE(peer.address().empty()) << "the scripted peer could not listen"; }

  // The pipeline gets steadyNanos as its clock, the same one the tests build their deadlines from,
  // so timeouts and deadlines can be compared directly.
  std::unique_ptr<DbusPipeline> connect(DbusPipeline::Limits limits) {
    std::unique_ptr<DbusConnection> connection = DbusConnection::open(peer.address());
    EXPECT_TRUE(connection);
    return std::make_unique<DbusPipeline>(std::move(connection), limits, steadyNanos);
  }

  // The "*" entry is the peer's fallback for any method of that path, so the misbehaviour is not
  // tied to GetRole.
  void scriptRole(const std::string& path, uint32_t role, Answer answer = Answer::normally) {
    FakeAccessible object;
    object.role = role;
    if (answer != Answer::normally) object.answers["*"] = answer;
    peer.set(path, object);
  }

  // The callback holds `outcome` by reference, so it must stay in place while the call can still
  // complete. The tests size their vectors before the first call for this reason.
  static void askRole(DbusPipeline& pipeline, OrderKey key, const std::string& path, RoleOutcome& outcome) {
    auto call = methodCall("", path, ATSPI_ACCESSIBLE, "GetRole");
    ASSERT_TRUE(call);
    pipeline.submit(std::move(key), std::move(*call), [&outcome](DBusMessage* reply) {
      ++outcome.completions;
      outcome.gotReply = reply != nullptr;
      outcome.role = readUint32(reply);
    });
  }

  // Failed calls count as completed too, so a wait on this ends whether the peer answers or not.
  static bool allCompleted(const std::vector<RoleOutcome>& outcomes) {
    return std::all_of(outcomes.begin(), outcomes.end(), [](const RoleOutcome& o) { return o.completions > 0; });
  }

  // A fixture member outlives the locals of a test body, so the pipeline is gone before the peer
  // shuts down.
  FakeAtspiPeer peer;
};

// The window and the batch size must agree: the peer holds its answers until four calls have
// arrived, so a window of 3 would stall until the timeout. 16 calls make four full batches,
// leaving none held.
TEST_F(LinuxDbusPipeline, RepliesAnsweredLastFirstReachTheirOwnCallsWhichLeaveInKeyOrder) {
  constexpr int CALLS = 16;
  for (int i = 0; i < CALLS; ++i) scriptRole("/obj/" + std::to_string(i), 100 + i);
  peer.answerInReverseBatchesOf(4);
  auto pipeline = connect({.maxInFlight = 4, .callTimeoutNs = 2000 * MS});

  std::vector<int> submitOrder(CALLS);
  for (int i = 0; i < CALLS; ++i) submitOrder[i] = i;
  // The fixed seed makes the shuffle repeatable with a given standard library.
  std::shuffle(submitOrder.begin(), submitOrder.end(), std::mt19937(7));
  std::vector<RoleOutcome> outcomes(CALLS);
  // The key is the object's index, so the calls should go out as 0, 1, 2 and so on despite the
  // shuffled submits.
  for (int i : submitOrder) askRole(*pipeline, {uint32_t(i)}, "/obj/" + std::to_string(i), outcomes[i]);

  ASSERT_TRUE(pipeline->runUntil([&] { return allCompleted(outcomes); }, steadyNanos() + 2000 * MS));
  for (int i = 0; i < CALLS; ++i) {
    EXPECT_EQ(outcomes[i].completions, 1) << i;
    // Roles 100 to 115 differ per object, so a reply handed to the wrong call shows as a wrong
    // number.
    EXPECT_EQ(outcomes[i].role, uint32_t(100 + i)) << i;
  }
  const auto received = peer.receivedCalls();
  // Fatal, because the loop below indexes `received` up to CALLS.
  ASSERT_EQ(received.size(), std::size_t(CALLS));
  for (int i = 0; i < CALLS; ++i) EXPECT_EQ(received[i].path, "/obj/" + std::to_string(i));
}

TEST_F(LinuxDbusPipeline, StopsAtItsDeadlineWithNoMoreThanTheWindowSent) {
  scriptRole("/hung", 1, Answer::never);
  auto pipeline = connect({.maxInFlight = 3, .callTimeoutNs = 10'000 * MS});
  std::vector<RoleOutcome> outcomes(5);
  for (uint32_t i = 0; i < outcomes.size(); ++i) askRole(*pipeline, {i}, "/hung", outcomes[i]);

  const uint64_t start = steadyNanos();
  // The condition is never true and the call timeout is 10 seconds, so the 60 ms deadline is what
  // ends this wait.
  EXPECT_FALSE(pipeline->runUntil([] { return false; }, start + 60 * MS));
  const uint64_t elapsed = steadyNanos() - start;
  EXPECT_GE(elapsed, 60 * MS);
  EXPECT_LT(elapsed, 600 * MS);
  for (const RoleOutcome& outcome : outcomes) EXPECT_EQ(outcome.completions, 0);
  // Five calls were submitted: three fill the window and two are still queued.
  EXPECT_EQ(pipeline->inFlight(), 3u);
  // A sent call may still be on its way to the peer's thread, so counting at once could miss one
  // or overlook a fourth.
  peer.waitUntilQuiet();
  EXPECT_EQ(peer.callCount("GetRole"), 3);
}

TEST_F(LinuxDbusPipeline, AnUnansweredCallFailsAtItsTimeoutAndItsLateReplyIsDropped) {
  scriptRole("/hung", 1, Answer::never);
  scriptRole("/ok", 7);
  auto pipeline = connect({.maxInFlight = 24, .callTimeoutNs = 30 * MS});
  RoleOutcome hung;
  askRole(*pipeline, {0}, "/hung", hung);

  const uint64_t start = steadyNanos();
  // The wait allows 2000 ms, far beyond the 30 ms call timeout, so a true result means the call
  // itself ended.
  ASSERT_TRUE(pipeline->runUntil([&] { return hung.completions > 0; }, start + 2000 * MS));
  const uint64_t elapsed = steadyNanos() - start;
  EXPECT_GE(elapsed, 30 * MS);
  EXPECT_LT(elapsed, 600 * MS);
  EXPECT_FALSE(hung.gotReply);

  // The late reply is on the socket before the next call's reply: it must not complete anything.
  peer.answerHeldCalls();
  RoleOutcome ok;
  askRole(*pipeline, {1}, "/ok", ok);
  ASSERT_TRUE(pipeline->runUntil([&] { return ok.completions > 0; }, steadyNanos() + 2000 * MS));
  EXPECT_EQ(ok.role, 7u);
  // Still 1: the late reply did not run the callback a second time.
  EXPECT_EQ(hung.completions, 1);
  EXPECT_TRUE(pipeline->isConnected());
}

// With a window of one, the ten "/ok" calls stay queued behind the hung one. One 30 ms timeout
// must then fail all eleven, including calls whose object would have answered.
TEST_F(LinuxDbusPipeline, GivingUpAfterATimeoutFailsEveryQueuedCallAtOnce) {
  scriptRole("/hung", 1, Answer::never);
  scriptRole("/ok", 7);
  auto pipeline = connect({.maxInFlight = 1, .callTimeoutNs = 30 * MS, .giveUpAfterTimeout = true});
  std::vector<RoleOutcome> outcomes(11);
  askRole(*pipeline, {0}, "/hung", outcomes[0]);
  for (uint32_t i = 1; i < outcomes.size(); ++i) askRole(*pipeline, {i}, "/ok", outcomes[i]);

  ASSERT_TRUE(pipeline->runUntil([&] { return allCompleted(outcomes); }, steadyNanos() + 2000 * MS));
  for (const RoleOutcome& outcome : outcomes) {
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.gotReply);
  }
  EXPECT_TRUE(pipeline->gaveUp());
  EXPECT_FALSE(pipeline->isConnected());

  // Later calls fail without being sent.
  RoleOutcome later;
  askRole(*pipeline, {20}, "/ok", later);
  EXPECT_TRUE(pipeline->runUntil([&] { return later.completions > 0; }, steadyNanos() + 2000 * MS));
  EXPECT_FALSE(later.gotReply);
  peer.waitUntilQuiet();
  // Covers both the ten queued calls and the later one: none reached the peer.
  EXPECT_EQ(peer.callCount("/ok", "GetRole"), 0);
}

// Keys 0 to 2 fill the window with one answered, one held and one that makes the peer close the
// connection; keys 3 to 6 follow them. Calls already sent and calls still queued must both fail.
TEST_F(LinuxDbusPipeline, APeerThatHangsUpFailsEveryCallLongBeforeItsTimeout) {
  scriptRole("/ok", 7);
  scriptRole("/hung", 1, Answer::never);
  scriptRole("/hangup", 1, Answer::byHangingUp);
  auto pipeline = connect({.maxInFlight = 3, .callTimeoutNs = 10'000 * MS});
  std::vector<RoleOutcome> outcomes(7);
  askRole(*pipeline, {0}, "/ok", outcomes[0]);
  askRole(*pipeline, {1}, "/hung", outcomes[1]);
  askRole(*pipeline, {2}, "/hangup", outcomes[2]);
  for (uint32_t i = 3; i < outcomes.size(); ++i) askRole(*pipeline, {i}, "/hung", outcomes[i]);

  const uint64_t start = steadyNanos();
  ASSERT_TRUE(pipeline->runUntil([&] { return allCompleted(outcomes); }, start + 5000 * MS));
  // A tenth of the 10-second call timeout, so the failures must come from the closed connection.
  EXPECT_LT(steadyNanos() - start, 1000 * MS);
  // The peer handles key 0 before the hang-up, and that reply must survive the disconnect.
  EXPECT_EQ(outcomes[0].role, 7u);
  for (std::size_t i = 1; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i].completions, 1) << i;
    EXPECT_FALSE(outcomes[i].gotReply) << i;
  }
  EXPECT_FALSE(pipeline->isConnected());
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk::dbus
