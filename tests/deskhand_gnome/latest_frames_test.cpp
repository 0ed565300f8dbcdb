/*
 * Exercises the hand-over of the newest image per followed node, from a publishing thread to one
 * that waits with a deadline. Cases follow node 7 first, then publish one-pixel images and check
 * what comes back and how many were counted. Where a blocked reader is needed, a helper thread
 * sleeps 20 ms before it publishes, ends the node or loses the daemon.
 */
#include "deskhand/platform/linux/gnome/pipewire_latest_frames.h"

#include <gtest/gtest.h>

#include <thread>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

using std::chrono::steady_clock;

// The value fills the three colour bytes, so byte 0 alone tells which publish an image came from.
Image frameOf(uint8_t value) { return makeImage(1, 1, PixelLayout::Bgrx, {value, value, value, 0}); }

// Far enough that a wait that should end early but does not shows up as a stuck test.
steady_clock::time_point far() { return steady_clock::now() + std::chrono::seconds(30); }

TEST(LatestFrames, AWaiterGetsTheFirstFrameWhenItComes) {
  LatestFrames frames;
  frames.follow(7);
  std::thread publisher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frames.publish(7, frameOf(9));
  });
  const std::optional<Image> frame = frames.latest(7, far());
  // Joined before the ASSERT: a failed ASSERT returns from the test, and destroying a thread that
  // is still joinable terminates the process.
  publisher.join();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pixels.get()[0], 9);
  EXPECT_EQ(frames.framesReceived(7), 1u);
}

TEST(LatestFrames, ANewerFrameReplacesTheOlderWhichStaysValid) {
  LatestFrames frames;
  frames.follow(7);
  frames.publish(7, frameOf(1));
  const std::optional<Image> older = frames.latest(7, steady_clock::now());
  frames.publish(7, frameOf(2));
  const std::optional<Image> newer = frames.latest(7, steady_clock::now());
  ASSERT_TRUE(older && newer);
  EXPECT_EQ(older->pixels.get()[0], 1);
  EXPECT_EQ(newer->pixels.get()[0], 2);
  EXPECT_EQ(frames.framesReceived(7), 2u);
}

TEST(LatestFrames, NothingWithoutAFrameByTheDeadline) {
  LatestFrames frames;
  frames.follow(7);
  EXPECT_FALSE(frames.latest(7, steady_clock::now() + std::chrono::milliseconds(20)));
  // A node never followed answers at once, whatever the deadline; its frames are not kept.
  EXPECT_FALSE(frames.latest(8, far()));
  frames.publish(8, frameOf(1));
  EXPECT_EQ(frames.framesReceived(8), 0u);
  EXPECT_FALSE(frames.following(8));
}

TEST(LatestFrames, TheNodesEndWakesAWaiterAndDropsItsFrame) {
  LatestFrames frames;
  frames.follow(7);
  std::thread ender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frames.end(7);
  });
  EXPECT_FALSE(frames.latest(7, far()));
  ender.join();
  EXPECT_FALSE(frames.following(7));

  // Followed afresh, it takes frames again and its count goes on.
  frames.publish(7, frameOf(1));
  // That publish fell between end(7) and the new follow(7), so it is not counted. The one after
  // follow(7) is, which gives 1 below.
  EXPECT_EQ(frames.framesReceived(7), 0u);
  frames.follow(7);
  frames.publish(7, frameOf(1));
  EXPECT_TRUE(frames.latest(7, steady_clock::now()));
  EXPECT_EQ(frames.framesReceived(7), 1u);
}

TEST(LatestFrames, ALostDaemonWakesEveryWaiterAndEndsEveryAnswer) {
  LatestFrames frames;
  frames.follow(7);
  frames.follow(8);
  frames.publish(8, frameOf(1));
  std::thread loser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    frames.loseDaemon();
  });
  EXPECT_FALSE(frames.latest(7, far()));
  loser.join();
  EXPECT_TRUE(frames.daemonLost());
  // Node 8 held an image before the loss, yet it is no longer handed out.
  EXPECT_FALSE(frames.latest(8, far()));
  frames.publish(8, frameOf(2));
  EXPECT_FALSE(frames.latest(8, far()));
  EXPECT_FALSE(frames.following(8));
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::gnome
