#include "deskhand/platform/linux/gnome/text_route.h"

#include <algorithm>

namespace deskhand::platform::linuxdesk::gnome {
namespace {

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

}  // namespace

std::string utf8Of(const std::u16string& utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (unit >= 0xd800 && unit <= 0xdbff) {
      if (i + 1 < utf16.size() && utf16[i + 1] >= 0xdc00 && utf16[i + 1] <= 0xdfff) {
        appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xd800) << 10) +
                            (static_cast<char32_t>(utf16[i + 1]) - 0xdc00));
        ++i;
      }
      continue;
    }
    if (unit >= 0xdc00 && unit <= 0xdfff) continue;
    appendUtf8(out, unit);
  }
  return out;
}

std::vector<TextStep> planText(const std::vector<std::u16string>& characters,
                               const std::function<bool(KeySymbol)>& layoutHas) {
  std::vector<TextStep> steps;
  for (size_t i = 0; i < characters.size(); ++i) {
    std::vector<KeySymbol> keysyms = keysymsForText(characters[i]);
    const bool typed = std::all_of(keysyms.begin(), keysyms.end(), layoutHas);
    if (typed) {
      steps.push_back(TextStep{TextRoute::Keysyms, i, 1, std::move(keysyms), {}});
      continue;
    }
    if (steps.empty() || steps.back().route != TextRoute::Paste) {
      steps.push_back(TextStep{TextRoute::Paste, i, 0, {}, {}});
    }
    steps.back().characterCount += 1;
    steps.back().utf8 += utf8Of(characters[i]);
  }
  return steps;
}

}  // namespace deskhand::platform::linuxdesk::gnome
