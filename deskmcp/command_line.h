#pragma once
// deskmcp's own flags.

#include <optional>
#include <string>
#include <vector>

#include "deskmcp/frames.h"

namespace deskmcp {

struct CommandLine {
  std::optional<std::string> deskhand;
  std::optional<std::string> uiprobe;
  std::vector<std::string> tools;
  Profile profile = STANDARD_PROFILE;
};

// The flags, or the exit status when the parse ended the run (--help, --version: 0, after
// printing to standard output; a bad flag: non-zero, after a message on standard error).
struct ParsedCommandLine {
  std::optional<CommandLine> options;
  int exitStatus = 0;
};
ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& version);

}  // namespace deskmcp
