#pragma once
// Runs the snapshot driver in process against a fake platform and captures what it prints.

#include <sstream>
#include <string>
#include <vector>

#include "uiprobe/platform/fake/fake_platform.h"
#include "uiprobe/snapshot.h"

namespace uiprobe::testing {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// `args` without the program path, which is added.
inline RunResult runUiprobe(platform::Platform& platform, std::vector<std::string> args = {}) {
  args.insert(args.begin(), "uiprobe");
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  result.status = runSnapshot(args, platform, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

}  // namespace uiprobe::testing
