#include "deskhand/held_modifiers.h"

#include <string>

#include "deskhand/key_tables.h"
#include "deskhand/unicode_text.h"

namespace deskhand {

std::optional<HeldModifiers> HeldModifiers::press(Context& context, const Command& command) {
  uint64_t flags = 0;
  if (command.modifiers) {
    for (const std::string& name : *command.modifiers) {
      const auto mask = lookupKeyName(MODIFIER_FLAGS, lowerCase(name));
      if (!mask) {
        context.out.respondError("unknown modifier: " + name);
        return std::nullopt;
      }
      flags |= *mask;
    }
  }
  return HeldModifiers(context, flags);
}

HeldModifiers::HeldModifiers(Context& context, uint64_t flags) : context_(&context), flags_(flags) {
  if (flags_ == 0) return;
  source_ = context.platform.events().openKeySource();
  uint64_t held = 0;
  for (const auto& [mask, code] : MODIFIER_KEY_CODES) {
    if (!(flags_ & mask)) continue;
    held |= mask;
    source_->post(platform::KeyEvent{code, true, std::nullopt, held});
  }
  context.modifierFlags = flags_;
}

HeldModifiers::HeldModifiers(HeldModifiers&& other) noexcept
    : context_(other.context_), flags_(other.flags_), source_(std::move(other.source_)) {
  other.flags_ = 0;
}

HeldModifiers::~HeldModifiers() { release(); }

void HeldModifiers::release() {
  if (flags_ == 0) return;
  uint64_t held = flags_;
  for (auto it = MODIFIER_KEY_CODES.rbegin(); it != MODIFIER_KEY_CODES.rend(); ++it) {
    if (!(flags_ & it->first)) continue;
    held &= ~it->first;
    source_->post(platform::KeyEvent{it->second, false, std::nullopt, held});
  }
  flags_ = 0;
  source_.reset();
  context_->modifierFlags = 0;
}

}  // namespace deskhand
