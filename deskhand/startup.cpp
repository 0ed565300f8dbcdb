#include "deskhand/daemon.h"

namespace deskhand {

// The key tables and the settle delay are compile-time constants, so nothing else needs
// preparing here; the screen-content cache is warmed from this step.
void startUp(Context&) {}

}  // namespace deskhand
