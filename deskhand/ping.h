#pragma once

#include "deskhand/daemon.h"

namespace deskhand {

// Answers "pong" and does nothing else: the host's liveness check.
void handlePing(Context& context, const Command& command);

}  // namespace deskhand
