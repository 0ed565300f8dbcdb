#pragma once
// What the daemon holds on the X server, as its guardian process keeps count of it: keys and
// buttons pressed and not yet released, keycodes bound to borrowed keysyms and not yet given
// back. The daemon reports each change before it sends it to the server, so whatever the
// server may have, the ledger has too; releasing something the server never had does nothing.
// Pure bookkeeping: no X, no system calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace deskhand::platform::linuxdesk::x11 {

// One report of the daemon (or the guardian's answer), a fixed 8 bytes on the wire.
struct GuardianMessage {
  enum class Kind : uint8_t {
    KeyDown = 1,
    KeyUp,
    ButtonDown,
    ButtonUp,
    Bind,        // `code` now carries the borrowed keysym `value`
    Unbind,      // `code` has its own keysyms again
    Owner,       // `value`: the window that names the daemon in the borrowed-keycode marks
    Forget,      // the daemon reconnected: what it held was on a server that is gone
    ReleaseNow,  // the daemon is about to end: put everything back, then answer Done
    Done,        // the guardian's answer to ReleaseNow
  };
  Kind kind = Kind::KeyUp;
  uint8_t code = 0;  // keycode or button
  uint32_t value = 0;

  static constexpr size_t SIZE = 8;
  using Bytes = std::array<uint8_t, SIZE>;
  Bytes encode() const;
  // Absent for a length other than SIZE or an unknown kind.
  static std::optional<GuardianMessage> decode(const uint8_t* bytes, size_t length);
};

// What to put back, in the order to do it.
struct ReleasePlan {
  std::vector<uint8_t> keys;     // last pressed first
  std::vector<uint8_t> buttons;  // last pressed first
  // Keycodes to empty again, each with the keysym it was bound to (left alone when it carries
  // another one by now: someone else bound it after us).
  std::vector<std::pair<uint8_t, uint32_t>> keycodes;
  std::optional<uint32_t> owner;  // whose marks to remove

  bool empty() const { return keys.empty() && buttons.empty() && keycodes.empty(); }
};

class GuardianLedger {
 public:
  // Records one report; ReleaseNow and Done change nothing.
  void apply(const GuardianMessage& message);
  // Everything held, to be put back now; the ledger then holds nothing (it keeps the owner).
  ReleasePlan takeReleasePlan();
  bool holdsAny() const { return !keys_.empty() || !buttons_.empty() || !keycodes_.empty(); }

 private:
  std::vector<uint8_t> keys_;                           // in the order pressed, each once
  std::vector<uint8_t> buttons_;                        // in the order pressed, each once
  std::vector<std::pair<uint8_t, uint32_t>> keycodes_;  // in the order bound, each code once
  std::optional<uint32_t> owner_;
};

}  // namespace deskhand::platform::linuxdesk::x11
