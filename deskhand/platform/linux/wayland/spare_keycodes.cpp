#include "deskhand/platform/linux/wayland/spare_keycodes.h"

#include <set>

namespace deskhand::platform::linuxdesk::wayland {

SpareKeycodes::SpareKeycodes(uint32_t firstKeycode, uint32_t count) : first_(firstKeycode), count_(count) {}

std::optional<uint32_t> SpareKeycodes::keycodeFor(KeySymbol keysym) const {
  const auto found = byKeysym_.find(keysym);
  if (found == byKeysym_.end()) return std::nullopt;
  return found->second;
}

size_t SpareKeycodes::place(std::span<const KeySymbol> keysyms) {
  std::set<uint32_t> neededNow;  // keycodes this call has handed out or confirmed
  const uint64_t use = ++useCounter_;
  size_t covered = 0;
  for (const KeySymbol keysym : keysyms) {
    if (const auto existing = keycodeFor(keysym)) {
      neededNow.insert(*existing);
      lastUse_[*existing] = use;
      ++covered;
      continue;
    }
    std::optional<uint32_t> slot;
    for (uint32_t keycode = first_; keycode < first_ + count_; ++keycode) {
      if (!byKeycode_.contains(keycode)) {
        slot = keycode;
        break;
      }
    }
    if (!slot) {
      // The least recently used keycode that this call does not need.
      for (const auto& [keycode, lastUse] : lastUse_) {
        if (neededNow.contains(keycode)) continue;
        if (!slot || lastUse < lastUse_.at(*slot)) slot = keycode;
      }
    }
    if (!slot) break;  // the range is full of this call's keysyms: the rest is the next chunk
    if (const auto old = byKeycode_.find(*slot); old != byKeycode_.end()) byKeysym_.erase(old->second);
    byKeycode_[*slot] = keysym;
    byKeysym_[keysym] = *slot;
    lastUse_[*slot] = use;
    neededNow.insert(*slot);
    changed_ = true;
    ++covered;
  }
  return covered;
}

}  // namespace deskhand::platform::linuxdesk::wayland
