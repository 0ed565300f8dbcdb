#pragma once
// One keyboard request's events on X11. A key code names a key the keyboard map has; text is
// typed keysym by keysym, through borrowed keycodes where the map lacks one (all of a text's
// bound before its first key when the request announced its text); flags hold their modifier
// keys down around the main key. Whatever the request left held is released when it ends, and
// borrowed keycodes get their keysyms back after a settle delay, so the keyboard is as it was
// whenever the daemon is between requests.

#include <optional>
#include <vector>

#include "deskhand/platform/events.h"
#include "deskhand/platform/linux/key_symbols.h"
#include "deskhand/platform/linux/x11_borrowed_keycodes.h"

namespace deskhand::platform::linuxdesk::x11 {

class X11Events;

class X11KeySource final : public KeySource {
 public:
  explicit X11KeySource(X11Events& events);
  ~X11KeySource() override;
  X11KeySource(const X11KeySource&) = delete;
  X11KeySource& operator=(const X11KeySource&) = delete;

  void prepareText(const std::vector<std::u16string>& characters) override;
  void post(const KeyEvent& event) override;

 private:
  struct HeldKey {
    xcb_keycode_t code;
    bool withShift;  // Shift_L was pressed for it, to reach a shifted keysym
  };
  struct HeldModifier {
    KeySymbol keysym;
    xcb_keycode_t code;
  };

  // Called with the events' mutex held.
  bool ready();
  void pressDown(const KeyEvent& event);
  void releaseUp(const KeyEvent& event);
  void typeKeysym(KeySymbol keysym);
  void pressModifiers(uint64_t flags);
  void releaseModifiers(uint64_t flags);
  bool shiftHeld() const;
  void pressShift();
  void releaseShift();
  void releaseEverything();

  X11Events& events_;
  xcb_connection_t* connection_ = nullptr;
  uint64_t generation_ = 0;
  std::optional<BorrowedKeycodes> keycodes_;
  // The keysyms of the text the request announced, and how many of them were typed: the next
  // chunk of bindings is taken from there.
  std::vector<KeySymbol> expected_;
  size_t typed_ = 0;
  std::vector<HeldKey> heldKeys_;
  std::vector<HeldModifier> heldModifiers_;
  std::optional<xcb_keycode_t> extraShift_;  // Shift_L pressed for one shifted keysym
};

}  // namespace deskhand::platform::linuxdesk::x11
