#include "deskhand/platform/fake/fake_screen.h"

namespace deskhand::platform::fake {

bool FakeScreen::waitForSignal(CompletionSignal& signal, uint64_t deadlineMonotonicNanos) {
  if (signal.tryAcquire()) return true;
  const uint64_t now = clock_.monotonicNanos();
  if (deadlineMonotonicNanos > now) clock_.advanceMicros((deadlineMonotonicNanos - now + 999) / 1000);
  return signal.tryAcquire();
}

}  // namespace deskhand::platform::fake
