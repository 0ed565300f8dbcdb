#include "deskhand/screen_cache.h"

#include <memory>

#include "deskhand/daemon.h"

namespace deskhand {

platform::ShareableContentRef getShareableContent(Context& context) {
  ShareableCache& cache = context.screenCache;
  platform::Clock& clock = context.platform.clock();
  if (cache.shareableCache && cache.shareableCacheTime) {
    // A clock set back gives a negative age, which still counts as fresh.
    const double age = clock.wallSeconds() - *cache.shareableCacheTime;
    if (SHAREABLE_TTL > age) return cache.shareableCache;
  }

  // Shared with the completion: a late answer writes here, never into the cache.
  auto pending = std::make_shared<platform::PendingResult<platform::ShareableContentRef>>();
  context.platform.screen().queryShareableContent(
      [pending](platform::ShareableContentRef content) { pending->complete(std::move(content)); });
  platform::ShareableContentRef content =
      awaitResult(context.platform, *pending, CONTENT_QUERY_DEADLINE_NANOS).value_or(nullptr);

  if (content) {
    cache.shareableCache = content;
    cache.shareableCacheTime = clock.wallSeconds();
  }
  return content;
}

void invalidateShareableCache(Context& context) {
  context.screenCache.shareableCache.reset();
  context.screenCache.shareableCacheTime.reset();
}

}  // namespace deskhand
