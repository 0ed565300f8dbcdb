#pragma once
// One run of uiprobe: its standard output within a deadline of 2 s, or why there is none. On
// timeout or cancel the child is ended by its pid and reaped.

#include <chrono>
#include <string>
#include <vector>

#include "deskmcp/process/cancel_signal.h"

namespace deskmcp {

struct UiprobeRun {
  enum class Outcome { Done, NotStarted, TimedOut, Cancelled } outcome = Outcome::NotStarted;
  int exitStatus = -1;
  std::string output;
};

inline constexpr std::chrono::milliseconds UIPROBE_DEADLINE{2000};

UiprobeRun runUiprobe(const std::string& program, const std::vector<std::string>& arguments, const CancelSignal* cancel,
                      std::chrono::milliseconds deadline = UIPROBE_DEADLINE);

}  // namespace deskmcp
