#pragma once
// Runs the daemon in process over a text of request lines, on the fake platform.

#include <sstream>
#include <string>
#include <vector>

#include "deskhand/daemon.h"
#include "deskhand/platform/fake/fake_platform.h"

namespace deskhand::testing {

struct DaemonRun {
  std::vector<std::string> responses;  // one per output line, without the line feed
  std::string output;                  // everything written, as written
  int status = -1;
};

inline DaemonRun runLines(platform::fake::FakePlatform& platform, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  DaemonRun run;
  run.status = runDaemon(in, out, platform);
  run.output = out.str();
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) run.responses.push_back(line);
  return run;
}

// The single response to one request line.
inline std::string respondTo(platform::fake::FakePlatform& platform, const std::string& request) {
  const DaemonRun run = runLines(platform, request + "\n");
  return run.responses.size() == 1 ? run.responses.front() : "<" + std::to_string(run.responses.size()) + " lines>";
}

inline constexpr const char* OK = R"({"ok":true})";

}  // namespace deskhand::testing
