#pragma once
// The keymap the virtual keyboard uploads: the US layout as xkbcommon compiles it, plus the
// keycodes of ours that carry the characters the layout lacks. Pure text work over xkbcommon,
// tested without a compositor.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "deskhand/platform/linux/wayland/spare_keycodes.h"

struct xkb_context;
struct xkb_keymap;

namespace deskhand::platform::linuxdesk::wayland {

// `base` (a keymap as xkb_keymap_get_as_string writes it) with one key per entry of `spareKeys`
// (XKB keycode -> keysym) declared in its keycodes and symbols sections, its maximum keycode
// raised to reach them. Absent when `base` lacks those sections.
std::optional<std::string> keymapWithSpareKeys(std::string_view base, const std::map<uint32_t, KeySymbol>& spareKeys);

// How a keysym of the layout is typed: its XKB keycode and the modifiers of its level.
struct KeyStroke {
  uint32_t keycode = 0;
  uint32_t modifiers = 0;
};

// Modifier masks of the layout for the modifiers request (Shift 1, Control 4, Mod1 8, Mod4 64 in
// the US layout, but read from the keymap).
struct ModifierMasks {
  uint32_t shift = 0;
  uint32_t control = 0;
  uint32_t alt = 0;
  uint32_t super = 0;
};

// The US layout (rules evdev, model pc105), compiled once.
class UsLayout {
 public:
  // Absent when xkbcommon or its layout data are missing.
  static std::optional<UsLayout> compile();

  const std::string& text() const { return text_; }
  // The key and level that type `keysym`, lowest level first, then lowest keycode; absent when
  // the layout has none.
  std::optional<KeyStroke> strokeFor(KeySymbol keysym) const;
  const ModifierMasks& masks() const { return masks_; }

 private:
  std::string text_;
  std::map<KeySymbol, KeyStroke> strokes_;
  ModifierMasks masks_;
};

}  // namespace deskhand::platform::linuxdesk::wayland
