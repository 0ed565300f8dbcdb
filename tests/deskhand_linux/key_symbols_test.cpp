// The keysyms that text and key codes become, as a table: no X server involved.
#include "deskhand/platform/linux/key_symbols.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "deskhand/platform/events.h"

namespace deskhand::platform::linuxdesk::x11 {
namespace {

using Keysyms = std::vector<KeySymbol>;

// The text is UTF-16, so the result can be shorter than the input: a surrogate pair and a CR LF
// each give one keysym, and unpaired surrogates and most control characters give none.
TEST(KeySymbols, TextBecomesOneKeysymPerCharacter) {
  struct Case {
    const char* name;
    std::u16string text;
    Keysyms keysyms;
  };
  // Past Latin-1 the keysym is 0x1000000 plus the code point, so U+4E2D becomes 0x1004e2d. Of two
  // high surrogates before a low one, the first is dropped and the second pairs up. The control
  // case passes its length, 7, because the text contains a NUL, and literals are split before "b"
  // so that it is not read as another hex digit.
  const Case cases[] = {
      {"ASCII", u"aZ~ ", {XK_a, XK_Z, XK_asciitilde, XK_space}},
      {"Latin-1 uses the legacy keysyms",
       u"\u00e9\u00df\u00ff\u00a0",
       {XK_eacute, XK_ssharp, XK_ydiaeresis, XK_nobreakspace}},
      {"past Latin-1: Unicode keysyms", u"\u0100\u20ac\u4e2d", {0x1000100, 0x10020ac, 0x1004e2d}},
      {"a pair outside the BMP", u"\U0001F600", {0x101f600}},
      {"the last code point", u"\U0010FFFF", {0x110ffff}},
      {"CR LF is one Return", u"a\r\nb", {XK_a, XK_Return, XK_b}},
      {"CR and LF alone", u"\r\n\n\r", {XK_Return, XK_Return, XK_Return}},
      {"LF CR is two", u"\n\r", {XK_Return, XK_Return}},
      {"tab, backspace, escape, delete", u"\t\b\x1b\x7f", {XK_Tab, XK_BackSpace, XK_Escape, XK_Delete}},
      {"other controls type nothing",
       std::u16string(u"a\0\x01\x1f\x80\x9f"
                      "b",
                      7),
       {XK_a, XK_b}},
      {"a lone high surrogate",
       u"a\xd83d"
       "b",
       {XK_a, XK_b}},
      {"a lone low surrogate",
       u"\xde00"
       "b",
       {XK_b}},
      {"a high surrogate at the end", u"a\xd83d", {XK_a}},
      {"two high surrogates then a low", u"\xd83d\xd83d\xde00", {0x101f600}},
      {"combining accent after its base", u"e\u0301", {XK_e, 0x1000301}},
      {"empty", u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(keysymsForText(c.text), c.keysyms) << c.name;
}

// These codes are not X keycodes: here 0 is the "a" key. Zero is therefore a valid input and
// cannot serve as a marker for "no key".
TEST(KeySymbols, NamedKeyCodes) {
  const std::pair<uint16_t, KeySymbol> named[] = {
      {0, XK_a},      {36, XK_Return}, {48, XK_Tab},   {49, XK_space}, {51, XK_BackSpace}, {53, XK_Escape},
      {123, XK_Left}, {126, XK_Up},    {115, XK_Home}, {121, XK_Next}, {122, XK_F1},       {111, XK_F12},
  };
  for (const auto& [code, keysym] : named) EXPECT_EQ(keysymForKeyCode(code), keysym) << code;
  // Unknown codes yield nothing, also those lying between known ones and the largest uint16_t.
  for (uint16_t unknown : {1, 37, 127, 0xffff}) EXPECT_FALSE(keysymForKeyCode(unknown)) << unknown;
}

// The order is fixed as Control, Alt, Shift, Super, however the flags are combined, and no flags
// give an empty list.
TEST(KeySymbols, ModifierFlagsInPressOrder) {
  EXPECT_EQ(modifierKeysymsForFlags(0), Keysyms{});
  EXPECT_EQ(modifierKeysymsForFlags(FLAG_MASK_COMMAND | FLAG_MASK_SHIFT | FLAG_MASK_ALTERNATE | FLAG_MASK_CONTROL),
            (Keysyms{XK_Control_L, XK_Alt_L, XK_Shift_L, XK_Super_L}));
  // Bit 0x1 adds no keysym and does not disturb Shift.
  EXPECT_EQ(modifierKeysymsForFlags(FLAG_MASK_SHIFT | 0x1), Keysyms{XK_Shift_L});
}

}  // namespace
}  // namespace deskhand::platform::linuxdesk::x11
