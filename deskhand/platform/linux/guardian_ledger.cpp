#include "deskhand/platform/linux/guardian_ledger.h"

#include <algorithm>

namespace deskhand::platform::linuxdesk::x11 {
namespace {

using Kind = GuardianMessage::Kind;

void addOnce(std::vector<uint8_t>& held, uint8_t code) {
  if (std::find(held.begin(), held.end(), code) == held.end()) held.push_back(code);
}

void remove(std::vector<uint8_t>& held, uint8_t code) { std::erase(held, code); }

}  // namespace

GuardianMessage::Bytes GuardianMessage::encode() const {
  return {static_cast<uint8_t>(kind),
          code,
          0,
          0,
          static_cast<uint8_t>(value & 0xff),
          static_cast<uint8_t>((value >> 8) & 0xff),
          static_cast<uint8_t>((value >> 16) & 0xff),
          static_cast<uint8_t>(value >> 24)};
}

std::optional<GuardianMessage> GuardianMessage::decode(const uint8_t* bytes, size_t length) {
  if (length != SIZE) return std::nullopt;
  if (bytes[0] < static_cast<uint8_t>(Kind::KeyDown) || bytes[0] > static_cast<uint8_t>(Kind::Done)) {
    return std::nullopt;
  }
  GuardianMessage message;
  message.kind = static_cast<Kind>(bytes[0]);
  message.code = bytes[1];
  message.value = static_cast<uint32_t>(bytes[4]) | static_cast<uint32_t>(bytes[5]) << 8 |
                  static_cast<uint32_t>(bytes[6]) << 16 | static_cast<uint32_t>(bytes[7]) << 24;
  return message;
}

void GuardianLedger::apply(const GuardianMessage& message) {
  switch (message.kind) {
    case Kind::KeyDown: addOnce(keys_, message.code); break;
    case Kind::KeyUp: remove(keys_, message.code); break;
    case Kind::ButtonDown: addOnce(buttons_, message.code); break;
    case Kind::ButtonUp: remove(buttons_, message.code); break;
    case Kind::Bind: {
      auto bound = std::find_if(keycodes_.begin(), keycodes_.end(),
                                [&](const auto& entry) { return entry.first == message.code; });
      if (bound != keycodes_.end()) bound->second = message.value;
      else keycodes_.emplace_back(message.code, message.value);
      break;
    }
    case Kind::Unbind: std::erase_if(keycodes_, [&](const auto& entry) { return entry.first == message.code; }); break;
    case Kind::Owner: owner_ = message.value; break;
    case Kind::Forget:
      keys_.clear();
      buttons_.clear();
      keycodes_.clear();
      break;
    case Kind::ReleaseNow:
    case Kind::Done: break;
  }
}

ReleasePlan GuardianLedger::takeReleasePlan() {
  ReleasePlan plan;
  plan.keys.assign(keys_.rbegin(), keys_.rend());
  plan.buttons.assign(buttons_.rbegin(), buttons_.rend());
  plan.keycodes = keycodes_;
  plan.owner = owner_;
  keys_.clear();
  buttons_.clear();
  keycodes_.clear();
  return plan;
}

}  // namespace deskhand::platform::linuxdesk::x11
