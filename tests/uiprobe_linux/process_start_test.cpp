// When the process started, from /proc/<pid>/stat and the clocks: the run's wall time counts
// from there.

#include "uiprobe/platform/linux/process_start.h"

#include <gtest/gtest.h>

#include "uiprobe/platform/linux/run_deadline.h"

namespace uiprobe::platform::linuxdesk {
namespace {

TEST(ProcessStart, TheStartTimeIsFieldTwentyTwoCountedFromTheLastParenthesis) {
  struct Case {
    const char* stat;
    std::optional<uint64_t> expected;
  };
  const Case cases[] = {
      {"4242 (uiprobe) R 1 4242 4242 0 -1 4194304 100 0 0 0 1 0 0 0 20 0 1 0 987654 12345 67 18446744073709551615",
       987654},
      // A command name with spaces and parentheses of its own.
      {"7 (a) b (c) S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 31337 0 0", 31337},
      {"7 (short) S 1 7 7", std::nullopt},
      {"7 (bad) S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12x 0 0", std::nullopt},
      {"7 (bad) S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 -5 0 0", std::nullopt},
      {"no parenthesis at all", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stat);
    EXPECT_EQ(startTicksOfStat(c.stat), c.expected);
  }
}

TEST(ProcessStart, TheStartIsPlacedOnTheMonotonicClock) {
  constexpr uint64_t S = 1'000'000'000;
  // Started at 100 s after boot, 10 ms ticks; now 100.2 s after boot and 50 s on the monotonic
  // clock (the machine was suspended for a while).
  EXPECT_EQ(startOnMonotonicClock(10'000, 100, 100 * S + S / 5, 50 * S), 50 * S - S / 5);
  EXPECT_EQ(startOnMonotonicClock(10'000, 100, 100 * S, 7 * S), 7 * S);
  EXPECT_EQ(startOnMonotonicClock(10'001, 100, 100 * S, 7 * S), std::nullopt);  // in the future
  EXPECT_EQ(startOnMonotonicClock(10'000, 0, 100 * S, 7 * S), std::nullopt);
  EXPECT_EQ(startOnMonotonicClock(10'000, -100, 100 * S, 7 * S), std::nullopt);
  EXPECT_EQ(startOnMonotonicClock(0, 100, 100 * S, 7 * S), std::nullopt);  // older than the clock
}

TEST(ProcessStart, ReadsStopBeforeTheRunsEndAndBeforeTheProcesssWallTimeRunsOut) {
  constexpr uint64_t MS = 1'000'000;
  // Started quickly: the core's deadline decides.
  EXPECT_EQ(readDeadline(1000 * MS, 495 * MS), 960 * MS);
  // Started slowly on a loaded machine: the process's wall time decides.
  EXPECT_EQ(readDeadline(1000 * MS, 300 * MS), 810 * MS);
  EXPECT_EQ(readDeadline(1000 * MS, std::nullopt), 960 * MS);
  EXPECT_EQ(readDeadline(10 * MS, std::nullopt), 0u);
}

}  // namespace
}  // namespace uiprobe::platform::linuxdesk
