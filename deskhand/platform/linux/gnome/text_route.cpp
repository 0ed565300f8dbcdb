#include "deskhand/platform/linux/gnome/text_route.h"

#include <algorithm>
#include <optional>

#include <utf8proc.h>

#include "deskhand/platform/linux/wayland/keymap_text.h"

namespace deskhand::platform::linuxdesk::gnome {
namespace {

void appendUtf8(std::string& out, char32_t cp) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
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

bool usLayoutHas(KeySymbol keysym) {
  // Compiled once per process: the layout data do not change while the daemon runs.
  static const std::optional<wayland::UsLayout> layout = wayland::UsLayout::compile();
  return layout && layout->strokeFor(keysym).has_value();
}

}  // namespace deskhand::platform::linuxdesk::gnome
