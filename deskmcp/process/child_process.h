#pragma once
// One child program with pipes to its standard input and output (its standard error is ours).
// Started with posix_spawn; every wait is bounded by a deadline and can be cut short by a
// CancelSignal. The child is ended by its pid and reaped on every path: by terminate(), or at
// the latest by the destructor, so no zombie outlives its owner.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "deskmcp/process/cancel_signal.h"
#include "deskmcp/process/unique_fd.h"

namespace deskmcp {

using Clock = std::chrono::steady_clock;

enum class ReadOutcome { Line, Timeout, Cancelled, Closed };

class ChildProcess {
 public:
  // Starts `program` with `arguments` (argv[1..]); absent when it cannot be started.
  static std::optional<ChildProcess> start(const std::string& program, const std::vector<std::string>& arguments);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }

  // Writes all of `text` before `deadline`; false on a broken pipe, a timeout or cancel.
  bool write(const std::string& text, Clock::time_point deadline, const CancelSignal* cancel);
  // Reads one line (without its line feed) into `line`.
  ReadOutcome readLine(std::string& line, Clock::time_point deadline, const CancelSignal* cancel);
  // Reads everything until the child closes its output.
  ReadOutcome readAll(std::string& text, Clock::time_point deadline, const CancelSignal* cancel);
  // Closes our end of its standard input (the child sees end of input).
  void closeInput() { input_.reset(); }

  // Waits until `deadline` for the child to exit by itself; true once it has been reaped.
  bool waitExit(Clock::time_point deadline);
  // Ends the child: SIGTERM, then SIGKILL after `grace`; always reaps it.
  void terminate(std::chrono::milliseconds grace);
  // The exit status once reaped (-1 when it ended by a signal).
  std::optional<int> exitStatus() const { return exitStatus_; }

 private:
  ChildProcess(pid_t pid, UniqueFd input, UniqueFd output);
  bool reapIfExited();
  ReadOutcome fill(Clock::time_point deadline, const CancelSignal* cancel);

  pid_t pid_ = -1;
  bool reaped_ = true;
  std::optional<int> exitStatus_;
  UniqueFd input_;
  UniqueFd output_;
  std::string buffered_;
};

}  // namespace deskmcp
