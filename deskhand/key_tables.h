#pragma once
// Key names the host may use, and the modifier names. Names are lower case; callers lower-case
// what they look up.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "deskhand/platform/events.h"

namespace deskhand {

// Virtual key codes (macOS numbering) of the named keys. No name is a single character, and
// no code is 0: code 0 is what a key event carries when its text alone says what it types.
inline constexpr std::array<std::pair<std::string_view, uint16_t>, 27> KEY_CODES{{
    {"enter", 36},     {"return", 36}, {"tab", 48},   {"space", 49},  {"escape", 53}, {"delete", 51}, {"backspace", 51},
    {"up", 126},       {"down", 125},  {"left", 123}, {"right", 124}, {"home", 115},  {"end", 119},   {"pageup", 116},
    {"pagedown", 121}, {"f1", 122},    {"f2", 120},   {"f3", 99},     {"f4", 118},    {"f5", 96},     {"f6", 97},
    {"f7", 98},        {"f8", 100},    {"f9", 101},   {"f10", 109},   {"f11", 103},   {"f12", 111},
}};

// Event flag masks of the modifier names. "meta" is the Command key.
inline constexpr std::array<std::pair<std::string_view, uint64_t>, 8> MODIFIER_FLAGS{{
    {"cmd", platform::FLAG_MASK_COMMAND},
    {"command", platform::FLAG_MASK_COMMAND},
    {"meta", platform::FLAG_MASK_COMMAND},
    {"shift", platform::FLAG_MASK_SHIFT},
    {"alt", platform::FLAG_MASK_ALTERNATE},
    {"option", platform::FLAG_MASK_ALTERNATE},
    {"ctrl", platform::FLAG_MASK_CONTROL},
    {"control", platform::FLAG_MASK_CONTROL},
}};

// Virtual key codes (macOS numbering) of the left-hand modifier keys, in the order a request
// presses them (released in reverse): Control, Option, Shift, Command.
inline constexpr std::array<std::pair<uint64_t, uint16_t>, 4> MODIFIER_KEY_CODES{{
    {platform::FLAG_MASK_CONTROL, 59},
    {platform::FLAG_MASK_ALTERNATE, 58},
    {platform::FLAG_MASK_SHIFT, 56},
    {platform::FLAG_MASK_COMMAND, 55},
}};

// The entry of an already lower-cased name; absent when the table has none.
template <typename Value, size_t N>
constexpr std::optional<Value> lookupKeyName(const std::array<std::pair<std::string_view, Value>, N>& table,
                                             std::string_view name) {
  for (const auto& [entryName, value] : table) {
    if (entryName == name) return value;
  }
  return std::nullopt;
}

}  // namespace deskhand
