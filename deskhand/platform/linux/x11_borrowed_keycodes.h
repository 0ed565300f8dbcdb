#pragma once
// Typing a keysym the keyboard map lacks: it is bound for a while to a keycode that carries no
// keysym (Xvfb's default map has 19 of them), and the keycode is emptied again later.
//
// NOTE: clients look a key event's keysym up when they process the event, some only after
// they have read the new map once the server announced a change (Chromium typed the first
// key after a change with the old map). So every keysym a request needs is bound before its
// first key, in one change of the map, and the first key waits until the server has announced
// that change and clients had a moment to read it. GTK processes key events as late as half a
// second after they were sent, so the bindings stay until a settle delay that grows with the
// keys sent has passed. A request that needs more keysyms than there are spare keycodes is
// bound in chunks: when a chunk is typed, it settles and binds the next one.
//
// Each binding is reported to the guardian and marked on the root window before it is made,
// so it is undone even when the daemon dies.

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "deskhand/platform/linux/guardian.h"
#include "deskhand/platform/linux/x11_input_connection.h"
#include "deskhand/platform/linux/x11_keyboard_map.h"

namespace deskhand::platform::linuxdesk::x11 {

class BorrowedKeycodes {
 public:
  using Sleep = std::function<void(std::chrono::microseconds)>;
  // `sleep` waits out the settle delays.
  BorrowedKeycodes(InputConnection& connection, GuardianLink& guardian, Sleep sleep);
  BorrowedKeycodes(const BorrowedKeycodes&) = delete;
  BorrowedKeycodes& operator=(const BorrowedKeycodes&) = delete;

  // Binds the keysyms of `upcoming` that the map lacks (each once, in order, as many as there
  // are spare keycodes) in one change, and waits until clients can type them.
  void bindAhead(std::span<const KeySymbol> upcoming);
  // A key that types `keysym`: one the map has, else one bound now (with the keysyms of
  // `upcoming`, which starts with `keysym`, when given). Absent when the map cannot be read or
  // no keycode is spare.
  std::optional<KeyboardMap::Key> keyFor(KeySymbol keysym, std::span<const KeySymbol> upcoming = {});
  // A key the map has for `keysym`, binding nothing.
  std::optional<KeyboardMap::Key> existingKeyFor(KeySymbol keysym);

  // Counts a key press sent while bindings are live (the settle delay grows with them).
  void notePress();

  bool holdsAny() const { return !originals_.empty(); }
  // Waits until clients have looked up what was typed with the bindings. Sends nothing, so
  // it may run while the connection is not ours to use; everything typed must be flushed.
  void settle();
  // Gives every borrowed keycode its own keysyms back (requests only: the caller syncs), and
  // removes the marks.
  void giveBack();

 private:
  bool loadMap();
  void recycle();
  std::chrono::microseconds settleDelay() const;

  InputConnection& connection_;
  GuardianLink& guardian_;
  Sleep sleep_;
  std::optional<KeyboardMap> map_;
  bool mapUnreadable_ = false;
  std::vector<xcb_keycode_t> spare_;  // not bound in this round, last one used first
  std::vector<xcb_keycode_t> bound_;  // bound in this round
  std::vector<std::pair<xcb_keycode_t, std::vector<xcb_keysym_t>>> originals_;
  unsigned pressesSinceBinding_ = 0;
};

}  // namespace deskhand::platform::linuxdesk::x11
