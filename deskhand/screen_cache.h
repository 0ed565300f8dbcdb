#pragma once
// The screen-content cache: the last shareable content the platform gave, handed out again for
// SHAREABLE_TTL seconds, and the bounded wait that turns the platform's asynchronous answers
// into plain calls.

#include <cstdint>
#include <limits>
#include <optional>

#include "deskhand/platform/platform.h"

namespace deskhand {

struct Context;

// How long a stored content counts as fresh, in wall-clock seconds.
inline constexpr double SHAREABLE_TTL = 30.0;
// How long a content query may take before it counts as failed (monotonic clock).
inline constexpr uint64_t CONTENT_QUERY_DEADLINE_NANOS = 3'000'000'000;

// Process-wide; read and written only on the daemon's main thread. Both members are set
// together and cleared together.
struct ShareableCache {
  platform::ShareableContentRef shareableCache;
  std::optional<double> shareableCacheTime;  // wall-clock seconds at which it was stored
};

// The cached content while it is fresh; otherwise asks the platform and waits up to
// CONTENT_QUERY_DEADLINE_NANOS. A content that came is stored (even one without displays); a
// failure or a missing answer returns null and leaves the cache as it was.
platform::ShareableContentRef getShareableContent(Context& context);

// Drops the cached content, so the next getShareableContent always asks the platform.
void invalidateShareableCache(Context& context);

// Waits until `pending` has been completed or `timeoutNanos` have passed on the platform's
// monotonic clock (counted from now), then takes what it holds: the answer, or nothing when it
// did not come in time. A completion that comes later lands in `pending` alone, which its shared
// ownership keeps alive for it.
template <typename T>
std::optional<T> awaitResult(platform::Platform& platform, platform::PendingResult<T>& pending, uint64_t timeoutNanos) {
  const uint64_t now = platform.clock().monotonicNanos();
  const uint64_t deadline = now > std::numeric_limits<uint64_t>::max() - timeoutNanos
                                ? std::numeric_limits<uint64_t>::max()
                                : now + timeoutNanos;
  // How the wait ended does not matter: the holder says whether the answer came.
  platform.screen().waitForSignal(pending.signal(), deadline);
  return pending.take();
}

}  // namespace deskhand
