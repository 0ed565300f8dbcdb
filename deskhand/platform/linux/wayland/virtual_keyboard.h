#pragma once
// The virtual keyboard's keys and modifiers. One keymap is uploaded at start: the US layout, so
// named keys and shortcuts keep the keycodes applications bind them to, plus keycodes of ours
// (see spare_keycodes.h) for characters the layout lacks. The keymap is uploaded again only when
// a request needs characters that are not on our keycodes yet: once per request, or once per
// chunk when a request needs more of them than our keycodes hold. Modifiers go through the
// protocol's modifiers request. Runs on the worker thread; requests are queued on the
// connection and sent by its next flush.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "deskhand/platform/linux/wayland/keymap_text.h"
#include "deskhand/platform/linux/wayland/spare_keycodes.h"

struct zwp_virtual_keyboard_v1;

namespace deskhand::platform::linuxdesk::wayland {

class VirtualKeyboard {
 public:
  // Uploads the starting keymap. Absent when the US layout cannot be compiled.
  static std::unique_ptr<VirtualKeyboard> make(zwp_virtual_keyboard_v1* device);

  // The characters the request is about to type, in order: places the ones the layout lacks on
  // our keycodes now, so the request needs one upload (or one per chunk).
  void prepare(std::span<const KeySymbol> keysyms);
  // Presses and releases the key of `keysym` with the held modifiers plus its level's.
  void type(KeySymbol keysym);
  // Holds a key of the layout (a named key) down, with `modifiers` (masks of masks()) held too;
  // false when the layout has no key for it.
  bool press(KeySymbol keysym, uint32_t modifiers);
  // Releases the key of `keysym` if held, and lets go of `modifiers`.
  void release(KeySymbol keysym, uint32_t modifiers);
  // Holds (or lets go of) modifiers without a key.
  void holdModifiers(uint32_t modifiers);
  void releaseModifiers(uint32_t modifiers);
  // Lets go of every key and modifier.
  void releaseAll();

  const ModifierMasks& masks() const { return layout_.masks(); }
  bool holdsAnything() const { return !heldKeys_.empty() || heldModifiers_ != 0; }

 private:
  VirtualKeyboard(zwp_virtual_keyboard_v1* device, const UsLayout& layout) : device_(device), layout_(layout) {}
  bool uploadKeymap();
  void sendModifiers(uint32_t modifiers);
  void sendKey(uint32_t keycode, bool down);
  std::optional<uint32_t> spareKeycodeFor(KeySymbol keysym);

  zwp_virtual_keyboard_v1* device_;
  const UsLayout& layout_;
  SpareKeycodes spares_;
  // The characters announced by prepare() that need our keycodes, and how far typing got.
  std::vector<KeySymbol> announced_;
  size_t announcedNext_ = 0;
  std::vector<uint32_t> heldKeys_;  // XKB keycodes
  uint32_t heldModifiers_ = 0;
  uint32_t sentModifiers_ = 0;
};

}  // namespace deskhand::platform::linuxdesk::wayland
