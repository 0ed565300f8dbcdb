#pragma once
// A flag another thread raises to stop a wait early. Waits poll its file descriptor beside
// the pipes they watch, so raising it wakes them at once.

#include <atomic>

#include "deskmcp/process/unique_fd.h"

namespace deskmcp {

class CancelSignal {
 public:
  CancelSignal();
  CancelSignal(const CancelSignal&) = delete;
  CancelSignal& operator=(const CancelSignal&) = delete;

  // Safe from any thread, any number of times.
  void raise();
  bool raised() const { return raised_.load(); }
  // Readable once raised; for poll().
  int fd() const { return readEnd_.get(); }

 private:
  std::atomic<bool> raised_{false};
  UniqueFd readEnd_;
  UniqueFd writeEnd_;
};

}  // namespace deskmcp
