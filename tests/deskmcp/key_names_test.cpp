// Key strings as agents write them, mapped onto deskhand's names.
#include <gtest/gtest.h>

#include "deskmcp/key_names.h"

namespace deskmcp {
namespace {

std::string mapped(const std::string& text) {
  const auto chord = parseKeyChord(text);
  if (const auto* problem = std::get_if<std::string>(&chord)) return "error: " + *problem;
  const KeyChord& keys = std::get<KeyChord>(chord);
  std::string out;
  for (const std::string& modifier : keys.modifiers) out += modifier + "+";
  return out + keys.key;
}

TEST(KeyNames, MappingTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"Return", "return"},
      {"enter", "return"},
      {"Escape", "escape"},
      {"esc", "escape"},
      {"BackSpace", "backspace"},
      {"Tab", "tab"},
      {"alt+Tab", "alt+tab"},
      {"Page_Up", "pageup"},
      {"Prior", "pageup"},
      {"Page_Down", "pagedown"},
      {"Next", "pagedown"},
      {"Home", "home"},
      {"End", "end"},
      {"Up", "up"},
      {"Left", "left"},
      {"F1", "f1"},
      {"f12", "f12"},
      {"ctrl+s", "ctrl+s"},
      {"ctrl+a", "ctrl+a"},
      {"Control+Shift+T", "ctrl+shift+t"},
      {"super+l", "cmd+l"},
      {"win+d", "cmd+d"},
      {"cmd+c", "cmd+c"},
      {"option+left", "alt+left"},
      {"ctrl++", "ctrl++"},
      {"+", "+"},
      {"ctrl+plus", "ctrl++"},
      {" ctrl + c ", "ctrl+c"},
      {"ctrl+ctrl+x", "ctrl+x"},
      {"é", "é"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(mapped(text), expected) << text;
}

TEST(KeyNames, UnknownNamesListTheNamesThatExist) {
  for (const char* text : {"Hyper+x", "F13", "ctrl+", "ctrl", "a+b", "", "Delete"}) {
    const std::string result = mapped(text);
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << text;
    EXPECT_NE(result.find("Known names"), std::string::npos) << text;
  }
}

TEST(KeyNames, ModifiersForPointerActions) {
  const auto both = parseModifiers("ctrl+Shift");
  ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(both));
  EXPECT_EQ(std::get<std::vector<std::string>>(both), (std::vector<std::string>{"ctrl", "shift"}));
  EXPECT_TRUE(std::get<std::vector<std::string>>(parseModifiers("")).empty());
  EXPECT_TRUE(std::holds_alternative<std::string>(parseModifiers("ctrl+a")));
}

}  // namespace
}  // namespace deskmcp
