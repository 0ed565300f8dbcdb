#include "deskmcp/deskhand_client.h"

#include <iostream>

namespace deskmcp {

DeskhandResult DeskhandClient::request(const nlohmann::json& request, std::chrono::milliseconds timeout,
                                       const CancelSignal* cancel) {
  DeskhandResult result;
  if (!child_) {
    if (auto started = ChildProcess::start(program_, {})) child_.emplace(std::move(*started));
    if (!child_) {
      std::cerr << "deskmcp: cannot start " << program_ << "\n";
      result.failure = DeskhandFailure::NotStarted;
      return result;
    }
    fresh_ = true;
    pid_ = child_->pid();
    std::cerr << "deskmcp: started deskhand, pid " << child_->pid() << "\n";
  }
  const auto deadline = Clock::now() + timeout + (fresh_ ? startupAllowance_ : std::chrono::milliseconds(0));
  fresh_ = false;

  if (!child_->write(request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", deadline, cancel)) {
    result.failure = cancel && cancel->raised() ? DeskhandFailure::Cancelled : DeskhandFailure::Restarted;
    std::cerr << "deskmcp: deskhand did not take the request; ending it\n";
    end();
    return result;
  }
  std::string line;
  const ReadOutcome outcome = child_->readLine(line, deadline, cancel);
  if (outcome != ReadOutcome::Line) {
    result.failure = outcome == ReadOutcome::Cancelled ? DeskhandFailure::Cancelled : DeskhandFailure::Restarted;
    std::cerr << "deskmcp: deskhand "
              << (outcome == ReadOutcome::Timeout  ? "missed its deadline"
                  : outcome == ReadOutcome::Closed ? "exited"
                                                   : "was interrupted")
              << "; ending it\n";
    end();
    return result;
  }
  const auto answer = nlohmann::json::parse(line, nullptr, false);
  if (!answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean()) {
    std::cerr << "deskmcp: deskhand answered a line that is no answer; ending it\n";
    end();
    return result;
  }
  DeskhandAnswer parsed;
  parsed.ok = answer["ok"].get<bool>();
  if (const auto error = answer.find("error"); error != answer.end() && error->is_string())
    parsed.error = error->get<std::string>();
  if (const auto data = answer.find("data"); data != answer.end() && data->is_string())
    parsed.data = data->get<std::string>();
  result.answer = std::move(parsed);
  return result;
}

void DeskhandClient::end() {
  if (!child_) return;
  child_->terminate(TERMINATE_GRACE);
  child_.reset();
  pid_ = -1;
}

void DeskhandClient::shutDown(std::chrono::milliseconds patience) {
  if (!child_) return;
  child_->closeInput();
  if (!child_->waitExit(Clock::now() + patience)) child_->terminate(TERMINATE_GRACE);
  child_.reset();
  pid_ = -1;
}

std::optional<pid_t> DeskhandClient::pid() const {
  const pid_t pid = pid_.load();
  if (pid < 0) return std::nullopt;
  return pid;
}

}  // namespace deskmcp
