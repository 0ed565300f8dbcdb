// uiprobe: prints one accessibility snapshot of one application (see --help).

#include <iostream>
#include <string>
#include <vector>

#include "uiprobe/platform/platform.h"
#include "uiprobe/snapshot.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv, argv + argc);
    const auto platform = uiprobe::platform::makePlatform();
    if (!platform) return 1;
    return uiprobe::runSnapshot(args, *platform, std::cout, std::cerr);
  } catch (...) {
    // Only memory exhaustion can get here, and only before the result's one write.
    return 1;
  }
}
