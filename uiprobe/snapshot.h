#pragma once
// The snapshot driver: one run of uiprobe from arguments to printed result.

#include <ostream>
#include <span>
#include <string>

#include "uiprobe/platform/platform.h"

namespace uiprobe {

// Runs one snapshot. `args` are the process arguments, program path first. The result goes to
// `out` in one write; `err` gets only the usage text. Returns the exit status: 0 for a
// snapshot, an empty snapshot or the usage text, 1 when no target application is found.
int runSnapshot(std::span<const std::string> args, platform::Platform& platform, std::ostream& out, std::ostream& err);

}  // namespace uiprobe
