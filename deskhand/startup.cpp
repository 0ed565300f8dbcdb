#include "deskhand/daemon.h"

#include "deskhand/screen_cache.h"

namespace deskhand {

// The key tables and the settle delay are compile-time constants, so nothing else needs
// preparing here; the screen-content cache is warmed from this step.
void startUp(Context& context) {
  // Pays the first content query (up to its 3 s deadline) before any request is read; a
  // failure here is not an answer to anyone, so it is dropped.
  getShareableContent(context);
}

}  // namespace deskhand
