#include "deskmcp/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <span>
#include <utility>

namespace deskmcp {
namespace {

// Written names (lower case) and the daemon's names. xdotool's keysym names, the browser's key
// names and the usual short forms.
// clang-format off
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> MODIFIER_NAMES{{
    {"ctrl", "ctrl"}, {"control", "ctrl"}, {"alt", "alt"}, {"option", "alt"},
    {"shift", "shift"}, {"super", "cmd"}, {"win", "cmd"}, {"cmd", "cmd"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> MORE_MODIFIER_NAMES{{
    {"command", "cmd"}, {"meta", "cmd"}, {"windows", "cmd"}, {"super_l", "cmd"}, {"control_l", "ctrl"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 32> KEY_NAMES{{
    {"return", "return"},     {"enter", "return"},      {"kp_enter", "return"}, {"escape", "escape"},
    {"esc", "escape"},        {"backspace", "backspace"}, {"tab", "tab"},       {"space", "space"},
    {"page_up", "pageup"},    {"prior", "pageup"},      {"pageup", "pageup"},   {"pgup", "pageup"},
    {"page_down", "pagedown"}, {"next", "pagedown"},    {"pagedown", "pagedown"}, {"pgdn", "pagedown"},
    {"home", "home"},         {"end", "end"},           {"up", "up"},           {"down", "down"},
    {"left", "left"},         {"right", "right"},       {"arrowup", "up"},      {"arrowdown", "down"},
    {"arrowleft", "left"},    {"arrowright", "right"},  {"plus", "+"},          {"minus", "-"},
    {"comma", ","},           {"period", "."},          {"slash", "/"},         {"equal", "="},
}};
// clang-format on

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<std::string> modifierName(std::string_view written) {
  const std::string name = lower(written);
  for (const auto& table : {std::span<const std::pair<std::string_view, std::string_view>>(MODIFIER_NAMES),
                            std::span<const std::pair<std::string_view, std::string_view>>(MORE_MODIFIER_NAMES)}) {
    for (const auto& [from, to] : table) {
      if (from == name) return std::string(to);
    }
  }
  return std::nullopt;
}

// One UTF-8 character (a code point; combining sequences are not keys).
bool isSingleCharacter(std::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
  return length != 0 && length == text.size();
}

std::optional<std::string> keyName(std::string_view written) {
  const std::string name = lower(written);
  for (const auto& [from, to] : KEY_NAMES) {
    if (from == name) return std::string(to);
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    const std::string digits = name.substr(1);
    if (std::ranges::all_of(digits, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 12) return "f" + std::to_string(n);
    }
  }
  // A printable character is typed as itself (letters lower case: add shift for capitals).
  if (isSingleCharacter(written) && static_cast<unsigned char>(written[0]) >= 0x20 && written[0] != 0x7f) {
    return lower(written);
  }
  return std::nullopt;
}

// Splits on "+", where a "+" standing alone (as in "ctrl++") is the plus key itself.
std::vector<std::string> splitParts(std::string_view text) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' && !current.empty()) {
      parts.push_back(std::move(current));
      current.clear();
    } else if (text[i] == '+' && (i + 1 == text.size() || (i == 0 && text.size() == 1))) {
      current = "+";
    } else if (text[i] == '+') {
      if (i > 0) parts.emplace_back();  // "a++b": an empty part, reported as such
    } else {
      current += text[i];
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string knownKeyNames() {
  return "Known names: modifiers ctrl (control), alt (option), shift, super (win, cmd, meta); keys Return (Enter), "
         "Escape (Esc), BackSpace, Tab, space, Page_Up (Prior), Page_Down (Next), Home, End, Up, Down, Left, Right, "
         "F1 to F12, plus, minus, and any single character such as a, 1 or /. Join them with +, as in ctrl+shift+t.";
}

std::variant<KeyChord, std::string> parseKeyChord(std::string_view text) {
  const std::string input = trimmed(text);
  if (input.empty()) return std::string("keys is empty: name a key such as Return or ctrl+s. ") + knownKeyNames();
  KeyChord chord;
  for (const std::string& rawPart : splitParts(input)) {
    const std::string part = rawPart == "+" ? rawPart : trimmed(rawPart);
    if (part.empty()) return "\"" + input + "\" has an empty part between two +. " + knownKeyNames();
    if (const auto modifier = modifierName(part); modifier && part != "+") {
      if (std::ranges::find(chord.modifiers, *modifier) == chord.modifiers.end()) chord.modifiers.push_back(*modifier);
      continue;
    }
    const auto key = keyName(part);
    if (!key) return "unknown key name \"" + part + "\" in \"" + input + "\". " + knownKeyNames();
    if (!chord.key.empty())
      return "\"" + input + "\" names two keys (" + chord.key + " and " + part +
             "): a chord holds modifiers and one key. " + knownKeyNames();
    chord.key = *key;
  }
  if (chord.key.empty())
    return "\"" + input + "\" names only modifiers: add the key they go with, as in ctrl+s. " + knownKeyNames();
  return chord;
}

std::variant<std::vector<std::string>, std::string> parseModifiers(std::string_view text) {
  const std::string input = trimmed(text);
  std::vector<std::string> modifiers;
  if (input.empty()) return modifiers;
  for (const std::string& rawPart : splitParts(input)) {
    const std::string part = trimmed(rawPart);
    const auto modifier = modifierName(part);
    if (!modifier)
      return "unknown modifier \"" + part + "\" in \"" + input + "\": use ctrl, alt, shift or super, joined with +.";
    if (std::ranges::find(modifiers, *modifier) == modifiers.end()) modifiers.push_back(*modifier);
  }
  return modifiers;
}

}  // namespace deskmcp
