#pragma once
// The keyboard actions. Each opens one event source for its request and closes it at the end.

#include <cstdint>

#include "deskhand/daemon.h"

namespace deskhand {

// Wait after each key-down and each key-up while typing text.
inline constexpr uint32_t TYPE_KEY_WAIT_US = 4000;
// Wait between the down and the up of a key_press.
inline constexpr uint32_t KEY_PRESS_HOLD_US = 50000;
// Hold time of hold_key when the request names none.
inline constexpr int64_t DEFAULT_HOLD_MS = 500;

void handleType(Context& context, const Command& command);
void handleKeyPress(Context& context, const Command& command);
void handleHoldKey(Context& context, const Command& command);

}  // namespace deskhand
