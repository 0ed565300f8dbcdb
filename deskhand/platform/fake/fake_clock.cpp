#include "deskhand/platform/fake/fake_clock.h"

namespace deskhand::platform::fake {

void FakeClock::sleepMicros(uint32_t micros) {
  sleeps_.push_back(micros);
  nowMicros_ += micros;
}

}  // namespace deskhand::platform::fake
