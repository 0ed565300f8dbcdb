#pragma once
// The long-lived deskhand child: started on the first request that needs it, one request in
// flight, a deadline per request. On a deadline, a broken pipe or an exit it is ended by its pid
// (SIGTERM, SIGKILL after 2 s) and the request fails with Restarted; the next request starts a
// new one.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "deskmcp/process/child_process.h"

namespace deskmcp {

// deskhand's answer to one request line.
struct DeskhandAnswer {
  bool ok = false;
  std::string error;  // when !ok
  std::optional<std::string> data;
};

enum class DeskhandFailure {
  Restarted,   // it timed out, died or could not be written to; it has been ended
  NotStarted,  // the program could not be started
  Cancelled,   // the caller's cancel signal cut the wait short (the child was ended)
};

struct DeskhandResult {
  std::optional<DeskhandAnswer> answer;
  DeskhandFailure failure = DeskhandFailure::Restarted;
};

class DeskhandClient {
 public:
  DeskhandClient(std::string program, std::chrono::milliseconds startupAllowance)
      : program_(std::move(program)), startupAllowance_(startupAllowance) {}
  ~DeskhandClient() { shutDown(); }

  // Sends one request and waits for its answer until `timeout` has passed. A raised `cancel`
  // stops the wait; the child is then ended, since its answer would arrive out of turn.
  DeskhandResult request(const nlohmann::json& request, std::chrono::milliseconds timeout, const CancelSignal* cancel);

  // Closes its standard input, waits up to `patience` for it to leave, then ends it.
  void shutDown(std::chrono::milliseconds patience = std::chrono::milliseconds(300));

  // The pid of the running child, if any (tests end it by hand). Safe from any thread.
  std::optional<pid_t> pid() const;

  static constexpr std::chrono::milliseconds TERMINATE_GRACE{2000};

 private:
  void end();

  std::string program_;
  std::chrono::milliseconds startupAllowance_;  // a fresh daemon's start-up before it reads
  std::optional<ChildProcess> child_;
  std::atomic<pid_t> pid_{-1};  // read by other threads
  bool fresh_ = false;
};

}  // namespace deskmcp
