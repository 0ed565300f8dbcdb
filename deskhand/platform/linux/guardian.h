#pragma once
// The guardian: a child process that puts back what the daemon holds on the X server (keys,
// buttons, borrowed keycodes) as soon as the daemon is gone, however it ends, SIGKILL
// included. It lives exactly as long as its end of a socket pair: the daemon reports every
// change to it as it goes, and when the daemon's end closes (the kernel closes it when the
// daemon dies) the guardian releases everything through its own X connection and ends.
//
// It is forked, not started as a program: the daemon takes no arguments and reads no
// environment of its own, so there is no mode a stray argument could select, and forking
// before any thread exists makes the child a clean single-threaded copy that runs only the
// code below.

#include <sys/types.h>

#include "deskhand/platform/linux/guardian_ledger.h"
#include "deskhand/platform/linux/x11_handles.h"
#include "deskhand/platform/linux/x11_round_trip.h"

namespace deskhand::platform::linuxdesk::x11 {

class GuardianLink {
 public:
  // Forks the guardian. Must run before the process has any other thread. Without a guardian
  // (the system refused), reports go nowhere.
  GuardianLink();
  // Closes the channel and waits briefly for the guardian to finish putting back what is left.
  ~GuardianLink();
  GuardianLink(const GuardianLink&) = delete;
  GuardianLink& operator=(const GuardianLink&) = delete;

  // Reports one change. Safe from any thread; never blocks (a report that cannot be queued is
  // dropped).
  void report(const GuardianMessage& message);
  void report(GuardianMessage::Kind kind, uint8_t code = 0, uint32_t value = 0) { report({kind, code, value}); }

  // For the termination path: asks the guardian to put everything back now and waits for its
  // answer until `deadline`. Takes no lock, so it never waits on the daemon's own X requests.
  void releaseNow(Deadline deadline);

 private:
  UniqueFd channel_;
  pid_t pid_ = -1;
};

}  // namespace deskhand::platform::linuxdesk::x11
