#pragma once
// Where the two programs are by default: next to this program's own binary. That holds in an
// installed layout (all three in one bin directory) and in the build tree, where each program
// has its own folder beside ours (build/deskmcp/deskmcp, build/deskhand/deskhand).

#include <optional>
#include <string>

namespace deskmcp {

// The directory of the running binary; absent when it cannot be found.
std::optional<std::string> ownDirectory();

// The first of <dir>/<name> and <dir>/../<name>/<name> that is an executable file; else
// <dir>/<name> (so the error names where it was looked for).
std::string siblingProgram(const std::string& directory, const std::string& name);

}  // namespace deskmcp
