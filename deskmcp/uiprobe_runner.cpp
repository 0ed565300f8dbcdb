#include "deskmcp/uiprobe_runner.h"

#include <iostream>

#include "deskmcp/process/child_process.h"

namespace deskmcp {

UiprobeRun runUiprobe(const std::string& program, const std::vector<std::string>& arguments, const CancelSignal* cancel,
                      std::chrono::milliseconds deadline) {
  UiprobeRun run;
  auto child = ChildProcess::start(program, arguments);
  if (!child) {
    std::cerr << "deskmcp: cannot start " << program << "\n";
    return run;
  }
  child->closeInput();
  const auto until = Clock::now() + deadline;
  switch (child->readAll(run.output, until, cancel)) {
    case ReadOutcome::Line:
    case ReadOutcome::Closed: break;
    case ReadOutcome::Timeout:
      std::cerr << "deskmcp: uiprobe (pid " << child->pid() << ") missed its deadline; ending it\n";
      child->terminate(std::chrono::milliseconds(0));
      run.outcome = UiprobeRun::Outcome::TimedOut;
      return run;
    case ReadOutcome::Cancelled:
      child->terminate(std::chrono::milliseconds(0));
      run.outcome = UiprobeRun::Outcome::Cancelled;
      return run;
  }
  // Its output is closed: it is leaving. A child that keeps running anyway is ended.
  if (!child->waitExit(until)) child->terminate(std::chrono::milliseconds(0));
  run.exitStatus = child->exitStatus().value_or(-1);
  run.outcome = UiprobeRun::Outcome::Done;
  return run;
}

}  // namespace deskmcp
