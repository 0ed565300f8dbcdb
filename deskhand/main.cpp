// The deskhand daemon: requests on standard input, one response line each on standard output.
#include <csignal>
#include <iostream>

#include "deskhand/daemon.h"

int main() {
#ifdef SIGPIPE
  // A host that closed our output must end the daemon through a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Own buffers for the standard streams instead of C stdio's per-character locking; the
  // daemon flushes every answer itself, so reading need not flush output first.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);

  const auto platform = deskhand::platform::makePlatform();
  return deskhand::runDaemon(std::cin, std::cout, *platform);
}
