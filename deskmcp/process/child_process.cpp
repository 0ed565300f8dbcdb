#include "deskmcp/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace deskmcp {
namespace {

// A pipe whose two ends are closed in children we spawn (posix_spawn's dup2 clears the flag on
// the copies the child keeps).
bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  for (int fd : fds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return true;
}

int millisUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > 60'000 ? 60'000 : static_cast<int>(left);
}

enum class Ready { Yes, Timeout, Cancelled };

// Waits until `fd` is ready for `events`, the deadline passes or the cancel signal is raised.
Ready waitFor(int fd, short events, Clock::time_point deadline, const CancelSignal* cancel) {
  for (;;) {
    if (cancel && cancel->raised()) return Ready::Cancelled;
    pollfd fds[2] = {{fd, events, 0}, {cancel ? cancel->fd() : -1, POLLIN, 0}};
    const int timeout = millisUntil(deadline);
    const int n = ::poll(fds, cancel ? 2 : 1, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (cancel && cancel->raised()) return Ready::Cancelled;
    if (n > 0 && fds[0].revents != 0) return Ready::Yes;
    if (Clock::now() >= deadline) return Ready::Timeout;
  }
}

}  // namespace

std::optional<ChildProcess> ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
  UniqueFd childIn, toChild, fromChild, childOut;
  if (!makePipe(childIn, toChild) || !makePipe(fromChild, childOut)) return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childIn.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, childOut.get(), STDOUT_FILENO);

  // The child starts with default signal handling and nothing blocked, whatever we ignore.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGHUP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return std::nullopt;
  ::fcntl(fromChild.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(toChild.get(), F_SETFL, O_NONBLOCK);
  return ChildProcess(pid, std::move(toChild), std::move(fromChild));
}

ChildProcess::ChildProcess(pid_t pid, UniqueFd input, UniqueFd output)
    : pid_(pid), reaped_(false), input_(std::move(input)), output_(std::move(output)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      reaped_(std::exchange(other.reaped_, true)),
      exitStatus_(other.exitStatus_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      buffered_(std::move(other.buffered_)) {}

ChildProcess::~ChildProcess() {
  if (reaped_) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

namespace {

// Keeps a write to a pipe whose reader is gone from raising SIGPIPE in this thread: the write
// fails with EPIPE instead, whatever the process does with the signal.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~SigpipeBlocked() {
    if (!wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool wasPending_ = false;
};

}  // namespace

bool ChildProcess::write(const std::string& text, Clock::time_point deadline, const CancelSignal* cancel) {
  const SigpipeBlocked quiet;
  size_t done = 0;
  while (done < text.size()) {
    if (!input_) return false;
    const ssize_t n = ::write(input_.get(), text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (waitFor(input_.get(), POLLOUT, deadline, cancel) != Ready::Yes) return false;
      continue;
    }
    return false;  // EPIPE: the child is gone
  }
  return true;
}

ReadOutcome ChildProcess::fill(Clock::time_point deadline, const CancelSignal* cancel) {
  if (!output_) return ReadOutcome::Closed;
  switch (waitFor(output_.get(), POLLIN, deadline, cancel)) {
    case Ready::Timeout: return ReadOutcome::Timeout;
    case Ready::Cancelled: return ReadOutcome::Cancelled;
    case Ready::Yes: break;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(output_.get(), chunk, sizeof chunk);
    if (n > 0) {
      buffered_.append(chunk, static_cast<size_t>(n));
      return ReadOutcome::Line;  // progress; the caller looks for its line
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadOutcome::Line;
    output_.reset();
    return ReadOutcome::Closed;
  }
}

ReadOutcome ChildProcess::readLine(std::string& line, Clock::time_point deadline, const CancelSignal* cancel) {
  for (;;) {
    if (const size_t end = buffered_.find('\n'); end != std::string::npos) {
      line.assign(buffered_, 0, end);
      buffered_.erase(0, end + 1);
      return ReadOutcome::Line;
    }
    const ReadOutcome outcome = fill(deadline, cancel);
    if (outcome != ReadOutcome::Line) return outcome;
  }
}

ReadOutcome ChildProcess::readAll(std::string& text, Clock::time_point deadline, const CancelSignal* cancel) {
  for (;;) {
    const ReadOutcome outcome = fill(deadline, cancel);
    if (outcome == ReadOutcome::Closed) {
      text = std::move(buffered_);
      buffered_.clear();
      return ReadOutcome::Line;
    }
    if (outcome != ReadOutcome::Line) return outcome;
  }
}

bool ChildProcess::reapIfExited() {
  if (reaped_) return true;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done != pid_) return false;
  reaped_ = true;
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool ChildProcess::waitExit(Clock::time_point deadline) {
  for (;;) {
    if (reapIfExited()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::terminate(std::chrono::milliseconds grace) {
  if (reapIfExited()) return;
  ::kill(pid_, SIGTERM);
  if (waitExit(Clock::now() + grace)) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exitStatus_ = -1;
}

}  // namespace deskmcp
