#pragma once
// Own keycodes for characters the uploaded layout has no key for. The keymap declares a range
// of keycodes of ours (from 1000 up: evdev names many codes from 200, and a key of ours there
// would be shadowed), each carrying one keysym. A request that needs more distinct characters
// than the range holds is typed in chunks, the keymap being uploaded again before each.
// Pure bookkeeping, tested without a compositor.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace deskhand::platform::linuxdesk::wayland {

using KeySymbol = uint32_t;

inline constexpr uint32_t FIRST_SPARE_KEYCODE = 1000;  // XKB keycode (evdev code + 8)
inline constexpr uint32_t SPARE_KEYCODE_COUNT = 256;

class SpareKeycodes {
 public:
  explicit SpareKeycodes(uint32_t firstKeycode = FIRST_SPARE_KEYCODE, uint32_t count = SPARE_KEYCODE_COUNT);

  // Places `keysyms` (in typing order, repeats allowed) on keycodes, as far as the range reaches:
  // a keysym already placed keeps its keycode; a new one takes a free keycode, else the least
  // recently used one that no earlier keysym of this call needs. Returns how many of `keysyms`,
  // from the start, are now on a keycode: all of them when their distinct count fits the range.
  size_t place(std::span<const KeySymbol> keysyms);

  std::optional<uint32_t> keycodeFor(KeySymbol keysym) const;

  // Keycode -> keysym, for the keymap text.
  const std::map<uint32_t, KeySymbol>& placed() const { return byKeycode_; }

  // True when the placement differs from what was last uploaded.
  bool changedSinceUpload() const { return changed_; }
  void markUploaded() { changed_ = false; }

 private:
  uint32_t first_;
  uint32_t count_;
  std::map<uint32_t, KeySymbol> byKeycode_;
  std::map<KeySymbol, uint32_t> byKeysym_;
  std::map<uint32_t, uint64_t> lastUse_;  // keycode -> use counter
  uint64_t useCounter_ = 0;
  bool changed_ = false;
};

}  // namespace deskhand::platform::linuxdesk::wayland
