#pragma once
// The `screenshot_region` action: one rectangle of the global display space, taken from the
// display that holds its centre and cut at that display's edges, as base64 JPEG, unscaled.

#include "deskhand/daemon.h"

namespace deskhand {

void handleScreenshotRegion(Context& context, const Command& command);

}  // namespace deskhand
