// The command line: arguments are the input cut at NUL bytes. Parsing never fails, and a
// --help or -h reached as an option (not as a value) is the only way to the usage text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "uiprobe/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"uiprobe"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  if (!current.empty()) args.push_back(std::move(current));
  const uiprobe::CommandLine line = uiprobe::parseArgs(args);
  bool helpSeen = false;
  for (const std::string& arg : args) helpSeen = helpSeen || arg == "--help" || arg == "-h";
  if (line.showUsage && !helpSeen) std::abort();
  for (const std::string& name : line.options.excludeApps) {
    if (name.empty() || name.find(',') != std::string::npos) std::abort();
  }
  return 0;
}
