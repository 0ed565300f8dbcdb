// The deskhand daemon: requests on standard input, one response line each on standard output.
#include <csignal>
#include <iostream>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "deskhand/daemon.h"

int main() {
#ifdef __GLIBC__
  // Large blocks (a long request line, a picture, a long answer) get pages of their own, given
  // back to the system when freed. glibc would otherwise raise this threshold to the size of
  // each large block freed, and later ones of up to 32 MB would stay in the heap once freed, so
  // the daemon would idle at the size of its largest request.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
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
