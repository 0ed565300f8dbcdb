#include "deskhand/platform/linux/key_symbols.h"

#include <X11/keysym.h>

#include <array>
#include <utility>

#include "deskhand/platform/events.h"

namespace deskhand::platform::linuxdesk {
namespace {

constexpr std::array<std::pair<uint16_t, KeySymbol>, 26> MAC_KEY_CODE_KEYSYMS{{
    {0, XK_a},       {36, XK_Return}, {48, XK_Tab},   {49, XK_space}, {51, XK_BackSpace}, {53, XK_Escape},
    {123, XK_Left},  {124, XK_Right}, {125, XK_Down}, {126, XK_Up},   {115, XK_Home},     {119, XK_End},
    {116, XK_Prior}, {121, XK_Next},  {122, XK_F1},   {120, XK_F2},   {99, XK_F3},        {118, XK_F4},
    {96, XK_F5},     {97, XK_F6},     {98, XK_F7},    {100, XK_F8},   {101, XK_F9},       {109, XK_F10},
    {103, XK_F11},   {111, XK_F12},
}};

constexpr KeySymbol UNICODE_KEYSYM_BASE = 0x1000000;

std::optional<KeySymbol> keysymForCodePoint(char32_t cp) {
  switch (cp) {
    case U'\r':
    case U'\n': return XK_Return;
    case U'\t': return XK_Tab;
    case U'\b': return XK_BackSpace;
    case 0x1b: return XK_Escape;
    case 0x7f: return XK_Delete;
    default: break;
  }
  if (cp < 0x20 || (cp >= 0x80 && cp < 0xa0)) return std::nullopt;  // no key types these
  if (cp < 0x100) return static_cast<KeySymbol>(cp);
  if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return std::nullopt;
  return UNICODE_KEYSYM_BASE + static_cast<KeySymbol>(cp);
}

std::vector<char32_t> codePoints(const std::u16string& utf16) {
  std::vector<char32_t> out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    const bool high = unit >= 0xd800 && unit <= 0xdbff;
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xdc00 && utf16[i + 1] <= 0xdfff) {
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xd800) << 10) +
                    (static_cast<char32_t>(utf16[i + 1]) - 0xdc00));
      ++i;
    } else {
      out.push_back(unit);  // a lone surrogate stays one and is dropped by the keysym lookup
    }
  }
  return out;
}

}  // namespace

std::optional<KeySymbol> keysymForKeyCode(uint16_t macKeyCode) {
  for (const auto& [code, keysym] : MAC_KEY_CODE_KEYSYMS) {
    if (code == macKeyCode) return keysym;
  }
  return std::nullopt;
}

std::vector<KeySymbol> keysymsForText(const std::u16string& utf16) {
  const std::vector<char32_t> cps = codePoints(utf16);
  std::vector<KeySymbol> keysyms;
  keysyms.reserve(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    // A CR LF pair is one line break, as the person typing it pressed one key.
    if (cps[i] == U'\r' && i + 1 < cps.size() && cps[i + 1] == U'\n') ++i;
    if (auto keysym = keysymForCodePoint(cps[i])) keysyms.push_back(*keysym);
  }
  return keysyms;
}

std::optional<uint64_t> modifierFlagForKeyCode(uint16_t macKeyCode) {
  switch (macKeyCode) {
    case 59: return FLAG_MASK_CONTROL;
    case 58: return FLAG_MASK_ALTERNATE;
    case 56: return FLAG_MASK_SHIFT;
    case 55: return FLAG_MASK_COMMAND;
    default: return std::nullopt;
  }
}

std::vector<KeySymbol> modifierKeysymsForFlags(uint64_t flags) {
  std::vector<KeySymbol> keysyms;
  if (flags & FLAG_MASK_CONTROL) keysyms.push_back(XK_Control_L);
  if (flags & FLAG_MASK_ALTERNATE) keysyms.push_back(XK_Alt_L);
  if (flags & FLAG_MASK_SHIFT) keysyms.push_back(XK_Shift_L);
  if (flags & FLAG_MASK_COMMAND) keysyms.push_back(XK_Super_L);
  return keysyms;
}

}  // namespace deskhand::platform::linuxdesk
