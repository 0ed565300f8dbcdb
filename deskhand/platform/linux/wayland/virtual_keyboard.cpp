#include "deskhand/platform/linux/wayland/virtual_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "deskhand/platform/linux/wayland/wayland_session.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace deskhand::platform::linuxdesk::wayland {
namespace {

constexpr uint32_t KEYMAP_FORMAT_XKB_V1 = 1;
constexpr uint32_t KEY_RELEASED = 0;
constexpr uint32_t KEY_PRESSED = 1;
// XKB keycodes are evdev codes plus 8; the protocol carries evdev codes.
constexpr uint32_t EVDEV_OFFSET = 8;

// Compiled once per process: the layout data do not change while the daemon runs.
const UsLayout* usLayout() {
  static const std::optional<UsLayout> layout = UsLayout::compile();
  return layout ? &*layout : nullptr;
}

struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::unique_ptr<VirtualKeyboard> VirtualKeyboard::make(zwp_virtual_keyboard_v1* device) {
  const UsLayout* layout = usLayout();
  if (!layout || !device) return nullptr;
  std::unique_ptr<VirtualKeyboard> keyboard(new VirtualKeyboard(device, *layout));
  if (!keyboard->uploadKeymap()) return nullptr;
  return keyboard;
}

bool VirtualKeyboard::uploadKeymap() {
  const auto text = keymapWithSpareKeys(layout_.text(), spares_.placed());
  if (!text) return false;
  FileDescriptor file{memfd_create("deskhand-keymap", MFD_CLOEXEC)};
  if (file.fd < 0) return false;
  const size_t size = text->size() + 1;  // the compositor reads a NUL-terminated string
  if (ftruncate(file.fd, static_cast<off_t>(size)) != 0) return false;
  void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.fd, 0);
  if (mapping == MAP_FAILED) return false;
  std::copy(text->c_str(), text->c_str() + size, static_cast<char*>(mapping));
  munmap(mapping, size);
  zwp_virtual_keyboard_v1_keymap(device_, KEYMAP_FORMAT_XKB_V1, file.fd, static_cast<uint32_t>(size));
  spares_.markUploaded();
  // A new keymap starts without modifiers on the compositor's side: send ours again.
  sentModifiers_ = ~heldModifiers_;
  sendModifiers(heldModifiers_);
  return true;
}

void VirtualKeyboard::sendModifiers(uint32_t modifiers) {
  if (modifiers == sentModifiers_) return;
  zwp_virtual_keyboard_v1_modifiers(device_, modifiers, 0, 0, 0);
  sentModifiers_ = modifiers;
}

void VirtualKeyboard::sendKey(uint32_t keycode, bool down) {
  zwp_virtual_keyboard_v1_key(device_, eventTimeMillis(), keycode - EVDEV_OFFSET, down ? KEY_PRESSED : KEY_RELEASED);
}

void VirtualKeyboard::prepare(std::span<const KeySymbol> keysyms) {
  announced_.clear();
  announcedNext_ = 0;
  for (const KeySymbol keysym : keysyms) {
    if (!layout_.strokeFor(keysym)) announced_.push_back(keysym);
  }
  if (announced_.empty()) return;
  spares_.place(announced_);
  if (spares_.changedSinceUpload()) uploadKeymap();
}

std::optional<uint32_t> VirtualKeyboard::spareKeycodeFor(KeySymbol keysym) {
  // Follow the announced characters; one that is not on our keycodes starts the next chunk.
  const auto at = std::find(announced_.begin() + static_cast<std::ptrdiff_t>(announcedNext_), announced_.end(), keysym);
  if (at != announced_.end()) announcedNext_ = static_cast<size_t>(at - announced_.begin()) + 1;
  if (const auto keycode = spares_.keycodeFor(keysym)) return keycode;
  if (at != announced_.end()) {
    spares_.place(std::span<const KeySymbol>(&*at, static_cast<size_t>(announced_.end() - at)));
  } else {
    spares_.place(std::span<const KeySymbol>(&keysym, 1));
  }
  if (spares_.changedSinceUpload() && !uploadKeymap()) return std::nullopt;
  return spares_.keycodeFor(keysym);
}

void VirtualKeyboard::type(KeySymbol keysym) {
  uint32_t keycode = 0;
  uint32_t modifiers = heldModifiers_;
  if (const auto stroke = layout_.strokeFor(keysym)) {
    keycode = stroke->keycode;
    modifiers |= stroke->modifiers;
  } else if (const auto spare = spareKeycodeFor(keysym)) {
    keycode = *spare;
  } else {
    return;
  }
  sendModifiers(modifiers);
  sendKey(keycode, true);
  sendKey(keycode, false);
  sendModifiers(heldModifiers_);
}

bool VirtualKeyboard::press(KeySymbol keysym, uint32_t modifiers) {
  const auto stroke = layout_.strokeFor(keysym);
  if (!stroke) return false;
  heldModifiers_ |= modifiers;
  sendModifiers(heldModifiers_ | stroke->modifiers);
  sendKey(stroke->keycode, true);
  heldKeys_.push_back(stroke->keycode);
  return true;
}

void VirtualKeyboard::release(KeySymbol keysym, uint32_t modifiers) {
  if (const auto stroke = layout_.strokeFor(keysym)) {
    const auto held = std::find(heldKeys_.rbegin(), heldKeys_.rend(), stroke->keycode);
    if (held != heldKeys_.rend()) {
      sendKey(*held, false);
      heldKeys_.erase(std::next(held).base());
    }
  }
  releaseModifiers(modifiers);
}

void VirtualKeyboard::holdModifiers(uint32_t modifiers) {
  heldModifiers_ |= modifiers;
  sendModifiers(heldModifiers_);
}

void VirtualKeyboard::releaseModifiers(uint32_t modifiers) {
  heldModifiers_ &= ~modifiers;
  sendModifiers(heldModifiers_);
}

void VirtualKeyboard::releaseAll() {
  for (auto it = heldKeys_.rbegin(); it != heldKeys_.rend(); ++it) sendKey(*it, false);
  heldKeys_.clear();
  heldModifiers_ = 0;
  sendModifiers(0);
}

}  // namespace deskhand::platform::linuxdesk::wayland
