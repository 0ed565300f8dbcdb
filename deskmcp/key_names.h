#pragma once
// Key strings as agents write them ("ctrl+s", "Return", "alt+Tab", "super+l") mapped onto the
// key and modifier names the input daemon takes.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace deskmcp {

struct KeyChord {
  std::vector<std::string> modifiers;  // daemon modifier names: ctrl, alt, shift, cmd
  std::string key;                     // daemon key name, or a single character
};

// A chord: modifiers and exactly one key, split on "+". An error sentence (naming the names
// that exist) when a part is unknown, missing or doubled.
std::variant<KeyChord, std::string> parseKeyChord(std::string_view text);

// Modifiers only ("ctrl+shift"), for pointer actions. Empty text gives none.
std::variant<std::vector<std::string>, std::string> parseModifiers(std::string_view text);

// The sentence listing every name a key string may use.
std::string knownKeyNames();

}  // namespace deskmcp
