#pragma once
// The in-memory platform the unit tests and in-process benchmarks drive the daemon with.

#include "deskhand/platform/fake/fake_clock.h"
#include "deskhand/platform/fake/fake_events.h"
#include "deskhand/platform/fake/fake_screen.h"
#include "deskhand/platform/platform.h"

namespace deskhand::platform::fake {

class FakePlatform : public Platform {
 public:
  FakeEvents& events() override { return events_; }
  FakeClock& clock() override { return clock_; }
  FakeScreen& screen() override { return screen_; }

 private:
  FakeClock clock_;
  FakeEvents events_{clock_};
  FakeScreen screen_{clock_};
};

}  // namespace deskhand::platform::fake
