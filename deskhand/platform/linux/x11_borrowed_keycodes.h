#pragma once
// Typing a keysym the keyboard map lacks: it is bound for a while to a keycode that carries no
// keysym (Xvfb's default map has 18 of them), and the keycode gets its old keysyms back later.
//
// NOTE: clients such as GTK look a key event's keysym up when they process the event, which
// can be half a second after it was sent; a keycode given back (or bound anew) before then
// makes them type the wrong character or none. So a batch (one keyboard request) keeps its
// bindings, reuses them for repeated characters, and gives the keycodes back only after a
// settle delay that grows with the number of keys sent; when the spare keycodes run out, it
// settles and binds them anew.

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "deskhand/platform/linux/x11_keyboard_map.h"

namespace deskhand::platform::x11 {

class BorrowedKeycodes {
 public:
  using Sleep = std::function<void(std::chrono::microseconds)>;
  // `sleep` waits out the settle delay (and may return early when the process must end).
  BorrowedKeycodes(xcb_connection_t* connection, Sleep sleep);
  BorrowedKeycodes(const BorrowedKeycodes&) = delete;
  BorrowedKeycodes& operator=(const BorrowedKeycodes&) = delete;

  // A key that types `keysym`: one the map has, else a spare keycode bound to it now.
  // Absent when the map cannot be read or no keycode is spare.
  std::optional<KeyboardMap::Key> keyFor(KeySymbol keysym);
  // A key the map has for `keysym`, binding nothing.
  std::optional<KeyboardMap::Key> existingKeyFor(KeySymbol keysym);

  // Counts a key press sent while bindings are live (the settle delay grows with them).
  void notePress();

  bool holdsAny() const { return !originals_.empty(); }
  // Waits until clients have looked up what was typed with the bindings. Sends nothing, so
  // it may run while the connection is not ours to use; everything typed must be flushed.
  void settle();
  // Gives every borrowed keycode its own keysyms back (requests only: the caller syncs).
  void giveBack();

 private:
  bool loadMap();
  std::chrono::microseconds settleDelay() const;

  xcb_connection_t* connection_;
  Sleep sleep_;
  std::optional<KeyboardMap> map_;
  bool mapUnreadable_ = false;
  std::vector<xcb_keycode_t> spare_;   // not bound in this round, last one used first
  std::vector<xcb_keycode_t> bound_;   // bound in this round
  std::vector<std::pair<xcb_keycode_t, std::vector<xcb_keysym_t>>> originals_;
  unsigned pressesSinceBinding_ = 0;
};

}  // namespace deskhand::platform::x11
