// The deskhand daemon: requests on standard input, one response line each on standard output.
#include <csignal>
#include <iostream>

#include "deskhand/daemon.h"

int main() {
#ifdef SIGPIPE
  // A host that closed our output must end the daemon through a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::ios::sync_with_stdio(false);
  static char inputBuffer[1 << 16];
  std::cin.rdbuf()->pubsetbuf(inputBuffer, sizeof inputBuffer);
  std::cin.tie(nullptr);

  const auto platform = deskhand::platform::makePlatform();
  return deskhand::runDaemon(std::cin, std::cout, *platform);
}
