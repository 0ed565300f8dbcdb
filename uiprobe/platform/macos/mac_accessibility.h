#pragma once
// The accessibility service of macOS (ApplicationServices). Each copy is a synchronous request
// to the target application; the run's one messaging timeout bounds how long it may wait.

#include <cstdint>
#include <optional>
#include <string_view>

#include "uiprobe/platform/accessibility.h"
#include "uiprobe/platform/clock.h"
#include "uiprobe/platform/macos/cf_ref.h"
#include "uiprobe/platform/macos/element_table.h"

namespace uiprobe::platform::mac {

inline constexpr uint64_t MIN_MESSAGING_TIMEOUT_NS = 5'000'000;

// The messaging timeout for a wait of at most `nanos`: never below MIN_MESSAGING_TIMEOUT_NS.
float messagingTimeoutSeconds(uint64_t nanos);

class MacAccessibility final : public Accessibility {
 public:
  // `clock` is the platform's, on which the run's deadline is given.
  explicit MacAccessibility(Clock& clock) : clock_(clock) {}
  // The run's deadline: before the first request, the messaging timeout is set to what is left
  // of it (limitRequestWait).
  void setRunDeadline(uint64_t monotonicNanos) { runDeadline_ = monotonicNanos; }
  // Creates the application element of `pid`, running or not (reads on it then fail).
  ElementHandle applicationElement(int32_t pid) override;
  // Passes the AXError of the copy through unchanged; an unknown handle gives
  // AX_INVALID_ELEMENT and an attribute name that is not UTF-8 AX_ILLEGAL_ARGUMENT.
  AttributeResult copyAttribute(ElementHandle element, std::string_view attribute) override;
  // Sets the messaging timeout of the system-wide element, which every element of the process
  // then uses; without it one hung application holds a request for the system's default of
  // seconds. Only the first call counts.
  void limitRequestWait(uint64_t nanos);

 private:
  Clock& clock_;
  std::optional<uint64_t> runDeadline_;
  ElementTable elements_;
  CfRef<AXUIElementRef> systemWide_;  // kept for the run, so its timeout stays set
};

}  // namespace uiprobe::platform::mac
