#pragma once
// The daemon's loop and action table.

#include <istream>
#include <ostream>
#include <string_view>

#include "deskhand/platform/platform.h"
#include "deskhand/protocol.h"
#include "deskhand/screen_cache.h"

namespace deskhand {

// What every handler works with: the platform it acts on and the writer of its one response.
// Process-wide state of the daemon (the screen-content cache) lives here too.
struct Context {
  platform::Platform& platform;
  Responder& out;
  ShareableCache screenCache = {};
  // Modifier masks held down by the request being served (see HeldModifiers); every pointer
  // and scroll event it posts carries them. 0 between requests.
  uint64_t modifierFlags = 0;
};

using Handler = void (*)(Context&, const Command&);

// Reads request lines from `in` until it ends (or `out` is closed), answering each non-blank
// line with exactly one response line on `out`. Returns the exit status, 0.
int runDaemon(std::istream& in, std::ostream& out, platform::Platform& platform);

// Runs once before the first request line is read (the loop reads nothing until it returns).
void startUp(Context& context);

// Handles one request line as read (without its line feed, any bytes): repairs and trims it,
// ignores it when blank, and otherwise writes exactly one response for it.
void serveLine(Context& context, std::string_view line);

}  // namespace deskhand
