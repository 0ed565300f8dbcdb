#pragma once
// What X keysyms the daemon's key events stand for. Pure translation: no server involved.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace deskhand::platform::linuxdesk {

using KeySymbol = uint32_t;

// The keysym of a macOS virtual key code the daemon sends: the named keys of its key table,
// and code 0 (the letter a on a US keyboard). Absent for codes the daemon never sends.
std::optional<KeySymbol> keysymForKeyCode(uint16_t macKeyCode);

// The keysyms that type `utf16`, one per character in order. Latin-1 characters use their
// legacy keysyms, every other one the Unicode keysym 0x1000000 + code point. Line breaks
// (CR, LF, and CR LF as one) become Return, tab Tab, backspace BackSpace, escape Escape,
// DEL Delete; other control characters and unpaired surrogates type nothing.
std::vector<KeySymbol> keysymsForText(const std::u16string& utf16);

// The modifier flag of a macOS modifier key code (Control 59, Option 58, Shift 56, Command 55):
// a request that holds a modifier around pointer events posts these codes. Absent otherwise.
std::optional<uint64_t> modifierFlagForKeyCode(uint16_t macKeyCode);

// The modifier keys a flag mask holds down, in the order they are pressed (released in
// reverse): Control_L, Alt_L, Shift_L, Super_L (for Command).
std::vector<KeySymbol> modifierKeysymsForFlags(uint64_t flags);

}  // namespace deskhand::platform::linuxdesk
