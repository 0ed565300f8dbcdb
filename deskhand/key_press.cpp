#include <optional>
#include <string>

#include "deskhand/key_tables.h"
#include "deskhand/keyboard.h"
#include "deskhand/unicode_text.h"

namespace deskhand {

void handleKeyPress(Context& context, const Command& command) {
  if (!command.keys || command.keys->empty()) {
    context.out.respondError("key_press requires keys array");
    return;
  }
  const auto source = context.platform.events().openKeySource();

  uint64_t flags = 0;
  std::optional<std::string> mainKey;  // the last name that is no modifier
  for (const std::string& name : *command.keys) {
    std::string lowered = lowerCase(name);
    if (const auto mask = lookupKeyName(MODIFIER_FLAGS, lowered)) flags |= *mask;
    else mainKey = std::move(lowered);
  }
  if (!mainKey) {
    context.out.respondError("key_press requires at least one non-modifier key");
    return;
  }

  const std::optional<uint16_t> namedCode = lookupKeyName(KEY_CODES, *mainKey);
  platform::KeyEvent down{namedCode.value_or(0), true, std::nullopt, flags};
  // A single character without a key of its own is typed as that character; a longer
  // unknown name has no meaning here and goes out as code 0 alone.
  if (!namedCode && graphemeClusters(*mainKey).size() == 1) down.text = toUtf16(*mainKey);
  source->post(down);
  context.platform.clock().sleepMicros(KEY_PRESS_HOLD_US);
  source->post(platform::KeyEvent{down.keyCode, false, std::nullopt, flags});
  context.out.respondOk();
}

}  // namespace deskhand
