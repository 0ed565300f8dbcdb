#include <limits>
#include <vector>

#include "deskhand/key_tables.h"
#include "deskhand/keyboard.h"
#include "deskhand/unicode_text.h"

namespace deskhand {

namespace {

// The hold time in microseconds: none for zero or negative times, and at most the longest
// wait a 32-bit count of microseconds holds (about 71.6 minutes).
uint32_t holdMicros(int64_t durationMs) {
  constexpr int64_t MAX_MICROS = std::numeric_limits<uint32_t>::max();
  if (durationMs <= 0) return 0;
  if (durationMs > MAX_MICROS / 1000) return static_cast<uint32_t>(MAX_MICROS);
  return static_cast<uint32_t>(durationMs * 1000);
}

}  // namespace

void handleHoldKey(Context& context, const Command& command) {
  if (!command.keys || command.keys->empty()) {
    context.out.respondError("hold_key requires keys array");
    return;
  }
  const uint32_t hold = holdMicros(command.durationMs.value_or(DEFAULT_HOLD_MS));
  const auto source = context.platform.events().openKeySource();

  // Only named keys can be held; modifiers and characters are skipped.
  std::vector<uint16_t> codes;
  for (const std::string& name : *command.keys) {
    if (const auto code = lookupKeyName(KEY_CODES, lowerCase(name))) codes.push_back(*code);
  }
  for (const uint16_t code : codes) source->post(platform::KeyEvent{code, true, std::nullopt, 0});
  context.platform.clock().sleepMicros(hold);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    source->post(platform::KeyEvent{*code, false, std::nullopt, 0});
  context.out.respondOk();
}

}  // namespace deskhand
