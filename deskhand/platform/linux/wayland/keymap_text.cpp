#include "deskhand/platform/linux/wayland/keymap_text.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace deskhand::platform::linuxdesk::wayland {
namespace {

struct ContextDeleter {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapDeleter {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
using ContextPtr = std::unique_ptr<xkb_context, ContextDeleter>;
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;

// Our key names: "DH" and the slot's index in hex, no clash with the evdev names.
std::string keyName(uint32_t keycode) {
  char name[16];
  std::snprintf(name, sizeof name, "<DH%02X>", (keycode - FIRST_SPARE_KEYCODE) & 0xffu);
  return name;
}

// The text from the start of `section`'s header to its closing "};" line (exclusive).
std::optional<std::pair<size_t, size_t>> sectionBody(std::string_view text, std::string_view section) {
  const size_t start = text.find(section);
  if (start == std::string_view::npos) return std::nullopt;
  const size_t end = text.find("\n};", start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::pair{start, end + 1};  // just after the line break before "};"
}

}  // namespace

std::optional<std::string> keymapWithSpareKeys(std::string_view base, const std::map<uint32_t, KeySymbol>& spareKeys) {
  const auto keycodes = sectionBody(base, "xkb_keycodes");
  const auto symbols = sectionBody(base, "xkb_symbols");
  if (!keycodes || !symbols || symbols->first < keycodes->second) return std::nullopt;

  std::string declarations;
  std::string keys;
  uint32_t highest = 0;
  for (const auto& [keycode, keysym] : spareKeys) {
    char symbolName[64];
    if (xkb_keysym_get_name(keysym, symbolName, sizeof symbolName) <= 0) continue;
    declarations += "\t" + keyName(keycode) + " = " + std::to_string(keycode) + ";\n";
    keys += "\tkey " + keyName(keycode) + " { [ " + symbolName + " ] };\n";
    highest = std::max(highest, keycode);
  }

  std::string head(base.substr(0, keycodes->second));
  // Raise "maximum = N;" so our keycodes are inside the declared range.
  const size_t maximum = head.find("maximum = ", keycodes->first);
  if (maximum != std::string::npos) {
    const size_t digits = maximum + std::string_view("maximum = ").size();
    uint32_t declared = 0;
    const auto [end, error] = std::from_chars(head.data() + digits, head.data() + head.size(), declared);
    if (error == std::errc() && declared < highest) {
      head.replace(digits, static_cast<size_t>(end - (head.data() + digits)), std::to_string(highest));
    }
  }
  std::string out = head + declarations;
  out.append(base.substr(keycodes->second, symbols->second - keycodes->second));
  out += keys;
  out.append(base.substr(symbols->second));
  return out;
}

std::optional<UsLayout> UsLayout::compile() {
  ContextPtr context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!context) return std::nullopt;
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  KeymapPtr keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return std::nullopt;
  std::unique_ptr<char, decltype(&std::free)> text(xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1),
                                                   &std::free);
  if (!text) return std::nullopt;

  UsLayout layout;
  layout.text_ = text.get();
  const auto mask = [&](const char* name) -> uint32_t {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap.get(), name);
    return index == XKB_MOD_INVALID ? 0 : (1u << index);
  };
  layout.masks_ =
      ModifierMasks{mask(XKB_MOD_NAME_SHIFT), mask(XKB_MOD_NAME_CTRL), mask(XKB_MOD_NAME_ALT), mask(XKB_MOD_NAME_LOGO)};

  const xkb_keycode_t min = xkb_keymap_min_keycode(keymap.get());
  const xkb_keycode_t max = xkb_keymap_max_keycode(keymap.get());
  // Level by level, so a keysym on level 1 of one key and level 2 of another takes the first.
  for (xkb_level_index_t level = 0; level < 2; ++level) {
    for (xkb_keycode_t keycode = min; keycode <= max; ++keycode) {
      if (level >= xkb_keymap_num_levels_for_key(keymap.get(), keycode, 0)) continue;
      const xkb_keysym_t* syms = nullptr;
      const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, 0, level, &syms);
      if (count != 1) continue;
      xkb_mod_mask_t levelMask = 0;
      if (level > 0) {
        // Shift alone where it reaches the level (alphabetic keys list Lock too).
        xkb_mod_mask_t masks[8] = {};
        const size_t found = xkb_keymap_key_get_mods_for_level(keymap.get(), keycode, 0, level, masks, 8);
        if (found == 0) continue;
        levelMask = masks[0];
        for (size_t i = 0; i < found; ++i) {
          if (masks[i] == layout.masks_.shift) levelMask = masks[i];
        }
      }
      layout.strokes_.emplace(syms[0], KeyStroke{keycode, levelMask});
    }
  }
  return layout;
}

std::optional<KeyStroke> UsLayout::strokeFor(KeySymbol keysym) const {
  const auto found = strokes_.find(keysym);
  if (found == strokes_.end()) return std::nullopt;
  return found->second;
}

}  // namespace deskhand::platform::linuxdesk::wayland
