#pragma once
// The daemon's loop and action table.

#include <istream>
#include <ostream>

#include "deskhand/platform/platform.h"
#include "deskhand/protocol.h"

namespace deskhand {

// What every handler works with: the platform it acts on and the writer of its one response.
// Process-wide state of the daemon (the screen-content cache) lives here too.
struct Context {
  platform::Platform& platform;
  Responder& out;
};

using Handler = void (*)(Context&, const Command&);

// Reads request lines from `in` until it ends (or `out` is closed), answering each non-blank
// line with exactly one response line on `out`. Returns the exit status, 0.
int runDaemon(std::istream& in, std::ostream& out, platform::Platform& platform);

}  // namespace deskhand
