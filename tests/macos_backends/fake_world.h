#pragma once
// A test over the recording fakes: starts from an empty world and, at its end, fails on any
// object a fake created that was never released, and on any fault the fakes saw.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_frameworks.h"

namespace macos_fakes {

class FakeWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWorld(); }
  // Runs before the fixture's members go: backends under test live inside the test body.
  void TearDown() override {
    EXPECT_EQ(world().ledger.live(), 0) << "objects created and never released";
    EXPECT_EQ(world().ledger.faults, std::vector<std::string>{});
    resetWorld();
  }
  static std::vector<std::string>& log() { return world().log; }
};

}  // namespace macos_fakes
