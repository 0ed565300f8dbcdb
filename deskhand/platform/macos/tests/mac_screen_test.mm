// Parts of the macos screen that need no screen-recording permission: the wait for a completion
// (including one delivered through the main queue, which only a turning run loop runs), the
// once-only completion, and the native slots.
#import <Foundation/Foundation.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include "deskhand/platform/macos/mac_clock.h"
#include "deskhand/platform/macos/mac_native_object.h"
#include "deskhand/platform/macos/mac_screen.h"
#include "deskhand/platform/macos/once_completion.h"

namespace deskhand::platform::mac {
namespace {

constexpr uint64_t GENEROUS_NANOS = 10'000'000'000;  // a failure shows as a hang, not a flake

TEST(MacScreenWaitTest, RunsTheMainQueueWhileWaitingOnTheMainThread) {
  ASSERT_TRUE([NSThread isMainThread]);
  MacClock clock;
  MacScreen screen;
  CompletionSignal signal;
  CompletionSignal* target = &signal;
  dispatch_async(dispatch_get_main_queue(), ^{
    target->release();
  });
  EXPECT_TRUE(screen.waitForSignal(signal, clock.monotonicNanos() + GENEROUS_NANOS));
}

TEST(MacScreenWaitTest, TakesASignalThatIsThereEvenPastTheDeadline) {
  MacClock clock;
  MacScreen screen;
  CompletionSignal signal;
  signal.release();
  EXPECT_TRUE(screen.waitForSignal(signal, 0));
  EXPECT_FALSE(screen.waitForSignal(signal, 0));  // taken once only
  EXPECT_FALSE(screen.waitForSignal(signal, clock.monotonicNanos()));
}

TEST(MacScreenWaitTest, ADeadlineBeyondTheClockStillEndsWithTheSignal) {
  MacScreen screen;
  CompletionSignal signal;
  CompletionSignal* target = &signal;
  dispatch_async(dispatch_get_global_queue(QOS_CLASS_DEFAULT, 0), ^{
    target->release();
  });
  EXPECT_TRUE(screen.waitForSignal(signal, UINT64_MAX));
}

TEST(OnceCompletionTest, RunsOnceWhicheverPathComesFirst) {
  int runs = 0;
  int last = 0;
  OnceCompletion<int> once([&](int value) {
    ++runs;
    last = value;
  });
  once.complete(1);
  once.complete(2);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(last, 1);
}

TEST(OnceCompletionTest, SwallowsWhatTheCompletionThrows) {
  OnceCompletion<int> once([](int) { throw std::runtime_error("late"); });
  EXPECT_NO_THROW(once.complete(1));
}

TEST(MacNativeObjectTest, GivesBackOnlyObjectsOfTheExpectedClass) {
  @autoreleasepool {
    NSString* text = [NSString stringWithFormat:@"%d", 42];
    const auto slot = retainNative(text);
    ASSERT_TRUE(slot);
    // Plain truth tests: gtest cannot print an Objective-C pointer under ARC.
    EXPECT_TRUE(nativeObject(slot, [NSString class]) == text);
    EXPECT_TRUE(nativeObject(slot, [NSArray class]) == nil);
    EXPECT_TRUE(nativeObject(nullptr, [NSString class]) == nil);
    EXPECT_FALSE(retainNative(nil));
  }
}

TEST(MacNativeObjectTest, KeepsTheObjectAliveUntilTheLastCopyGoes) {
  __weak id watched = nil;
  std::shared_ptr<const void> copy;
  @autoreleasepool {
    NSMutableArray* object = [NSMutableArray array];
    watched = object;
    copy = retainNative(object);
  }
  @autoreleasepool {
    EXPECT_TRUE(watched != nil);
  }
  copy.reset();
  EXPECT_TRUE(watched == nil);
}

}  // namespace
}  // namespace deskhand::platform::mac
