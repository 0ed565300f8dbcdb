#include "deskmcp/process/cancel_signal.h"

#include <fcntl.h>
#include <unistd.h>

namespace deskmcp {

CancelSignal::CancelSignal() {
  int fds[2];
  if (::pipe(fds) == 0) {
    readEnd_.reset(fds[0]);
    writeEnd_.reset(fds[1]);
    for (int fd : fds) {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
  }
}

void CancelSignal::raise() {
  if (raised_.exchange(true)) return;
  if (writeEnd_) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(writeEnd_.get(), &byte, 1);
  }
}

}  // namespace deskmcp
